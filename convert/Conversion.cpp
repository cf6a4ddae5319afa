// Placeholder until the conversion run lands.
#include "convert/Conversion.h"

#include "convert/RunState.h"

void StartProcess(TRunState& run) {
  run.ProcName = "StartProcess";
  run.Write2Log("Start Process..");
}

bool CheckFileDate(TRunState& run, const std::string&) { return run.FileChanged = true; }
