#include "app/RunView.h"

void TRunView::Log(const std::string& text) {
  if (settings_.TestMode > 0) log_.Write2Log(text);
}

void TRunView::BeginProgress(const TProgressPhase& phase) {
  bar_.SetText(phase.Text);
  bar_.SetPosition(0);
  bar_.SetMax(phase.Max);
  bar_.SetColor(phase.Background);
  bar_.SetProgressColor(phase.Bar);
  bar_.SetVisible(true);
  platform_.ProcessMessages();
}

void TRunView::Progress(const std::string& text, int position) {
  bar_.SetText(text);
  bar_.SetPosition(position);
  platform_.ProcessMessages();
}
