#pragma once
// Stop requests. While a run is going, SIGTERM, SIGINT and SIGHUP do not kill
// the program: they are noted, and the run ends at its next safe point,
// removing what it had half written and recording nothing. SIGXFSZ is
// ignored for good, so a file that grows past the size limit fails to write
// like a full disk instead of killing the program.
#include <string>

// Notes the stop signals from now on (call once, before the run starts).
void CatchStopSignals();
// The stop signal received, or 0.
int StopSignal();
// "SIGTERM", "SIGINT", "SIGHUP" (or "signal N").
std::string SignalName(int signal);
