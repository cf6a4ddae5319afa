#include "convert/RunState.h"

#include "app/RunLog.h"
#include "template/Motherboard.h"
#include "template/Smart.h"

TRunState::TRunState(TSettings& settings, TRunLog& log, std::string& procName, IPlatform& platform,
                     TkvProgress& progress)
    : Settings(settings), Log(log), ProcName(procName), Platform(platform), Progress(progress) {}

TRunState::~TRunState() = default;

void TRunState::Write2Log(const std::string& text) {
  if (Settings.TestMode > 0) Log.Write2Log(text);
}

// Pages are not synced one by one; the run syncs once before the state file
// is written back.
void OutHTML_SaveToFile(TRunState& run, const std::string& path) { run.OutHTML.SaveToFile(path, false); }
