// Placeholder until the terminal view lands.
#include "platform/TerminalProgress.h"

#include "platform/Platform.h"

TTerminalProgress::TTerminalProgress(int fd) : fd_(fd), enabled_(IsTerminal(fd)) {}
void TTerminalProgress::Update(const TkvProgress&) {}
void TTerminalProgress::Finish() {}
