/*
 * Passes a conversion run's log lines and progress to the run log and the window's progress bar,
 * and after the run reports to standard error. Log, BeginProgress and Progress are called during
 * the run; BeginProgress sets the bar up for a phase and Progress moves it, and both let the
 * platform handle pending messages so the bar repaints. Tell prints one line per item that needs
 * attention and, only on a terminal, a closing summary line.
 */
#include "app/RunView.h"

#include <cstdio>
#include <iostream>

#include "storage/kvStrUtils.h"

void TRunView::Log(const std::string& text) {
  // A TestMode of zero or below drops the text.
  if (settings_.TestMode > 0) log_.Write2Log(text);
}

void TRunView::BeginProgress(const TProgressPhase& phase) {
  bar_.SetText(phase.Text);
  bar_.SetPosition(0);
  bar_.SetMax(phase.Max);
  // Each phase takes the colours the one before it had, the other way round.
  switch (phase.Style) {
    case TPhaseStyle::Reports:
      bar_.SetColor(clWhite);
      bar_.SetProgressColor(clBlue);
      break;
    case TPhaseStyle::ListPages:
      bar_.SetColor(clBlue);
      bar_.SetProgressColor(clSortYellow);
      break;
    case TPhaseStyle::UserPages:
      bar_.SetColor(clSortYellow);
      bar_.SetProgressColor(clBlue);
      break;
  }
  bar_.SetVisible(true);
  // Handling messages here lets the restyled bar show before the phase's first piece of work
  // starts.
  platform_.ProcessMessages();
}

void TRunView::Progress(const std::string& text, int position) {
  bar_.SetText(text);
  bar_.SetPosition(position);
  platform_.ProcessMessages();
}

namespace {

// Every line carries the program's name and goes through VisibleText; endl flushes it at once.
void Say(const std::string& text) { std::cerr << "varno_w: " << VisibleText(text) << std::endl; }

std::string Count(size_t n, const char* what) { return std::to_string(n) + " " + what; }

}  // namespace

void TRunView::Tell(const TRunSummary& summary, uint64_t milliseconds) {
  for (const std::string& warning : summary.Warnings) Say("warning: " + warning);
  for (const TSkippedReport& skipped : summary.Skipped)
    if (skipped.News) Say("skipped " + skipped.Name + ": " + skipped.Reason);
  for (const TSkippedReport& cut : summary.Cut)
    if (cut.News) Say("cut " + cut.Name + ": " + cut.Reason);
  for (const std::string& name : summary.Removed) Say("removed the page of " + name + ": its report file is gone");
  if (summary.KeptForEmptyInput > 0)
    Say("the input folder " + settings_.InputDir + " holds no report files, but " +
        std::to_string(summary.KeptForEmptyInput) + " were converted before: the site is kept as it is" +
        " (is the share mounted?)");
  // Standard error being redirected, as under cron, ends the output with the lines above.
  if (!IsTerminal(2)) return;
  char seconds[32];
  // For 12340 ms this gives "12.3 s".
  std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(milliseconds) / 1000.0);
  // For example "40 reports: 3 converted, 36 unchanged, 1 skipped, 0 removed; 5 pages written in
  // 12.3 s".
  Say(Count(static_cast<size_t>(summary.Reports), "reports") + ": " +
      Count(static_cast<size_t>(summary.Converted), "converted") + ", " +
      Count(static_cast<size_t>(summary.Unchanged), "unchanged") + ", " + Count(summary.Skipped.size(), "skipped") +
      ", " + Count(summary.Removed.size(), "removed") + "; " +
      Count(static_cast<size_t>(summary.PagesWritten), "pages written") + " in " + seconds);
}
