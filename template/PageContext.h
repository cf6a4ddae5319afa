#pragma once
// What one page in the making owns: its lines, its running block number, the
// trace of the step it is at and scratch lists. Whoever builds a page owns
// its context; nothing in it is shared with another thread.
#include <cstdint>
#include <memory>
#include <string>

#include "storage/StringList.h"

struct TSectionCache;  // template/Sections.cpp

// The step of the page being built, for the last-resort handler: it names
// "ProcessFile(NAME),stepN", with the report's section and key while a value
// is read. Kept only when logging is on (a trace costs a text per value); the
// counter runs on from page to page over the whole run.
class TStepTrace {
 public:
  // procName: where the step text goes (the run's own on the main thread, a
  // worker's own in a page worker).
  TStepTrace(std::string& procName, bool enabled) : procName_(procName), enabled_(enabled) {}

  bool Enabled() const { return enabled_; }
  // The steps that follow belong to the report file `file`.
  void BeginFile(const std::string& file);
  // ProcName := base + counter; the counter grows by one.
  void Mark();
  // ProcName := base + counter + "[" + section + "\" + key + "]".
  void MarkRead(const std::string& section, const std::string& key);
  // Steps that are taken elsewhere (by a page worker) are counted here too,
  // so that the numbers stay those of a run that builds every page itself.
  void Skip(long long steps);

  long long Counter() const { return counter_; }
  void SetCounter(long long counter) { counter_ = counter; }
  const std::string& Text() const { return procName_; }
  void SetText(const std::string& text) { procName_ = text; }

 private:
  std::string& procName_;
  bool enabled_;
  std::string base_;
  long long counter_ = 0;
};

struct TPageContext {
  TPageContext(std::string& procName, bool traceSteps) : Steps(procName, traceSteps) {}

  TStringList OutHTML;  // the page's lines
  long long SNumber = 0;  // the running block number ("{<sNumber>}")
  // Report sections are left out of the page once it holds this many bytes:
  // a page stays within a fixed multiple of its report, whatever the report.
  size_t MaxBytes = SIZE_MAX;
  TStepTrace Steps;
  TStringList WorkList, WorkList2;  // scratch
  // The section templates prepared for filling, and the group pictures met,
  // kept from list to list and page to page (template/Sections.cpp).
  std::shared_ptr<TSectionCache> SectionCache;
};
