/*
 * Builds the step trace's text from the file's base and the running counter, and does nothing
 * while tracing is off.
 */
#include "template/PageContext.h"

void TStepTrace::BeginFile(const std::string& file) { base_ = "ProcessFile(" + file + "),step"; }

void TStepTrace::Mark() {
  if (!enabled_) return;
  procName_ = base_ + std::to_string(counter_);
  ++counter_;
}

void TStepTrace::MarkRead(const std::string& section, const std::string& key) {
  if (!enabled_) return;
  // The counter is not advanced here, so the next Mark shows this same number.
  procName_ = base_ + std::to_string(counter_) + "[" + section + "\\" + key + "]";
}

void TStepTrace::Skip(long long steps) {
  if (enabled_) counter_ += steps;
}
