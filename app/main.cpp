// The entry point: decides between the window and the headless platform
// before any toolkit call, then runs the main window's single run.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Check.h"
#include "app/CommandLine.h"
#include "app/Form.h"
#include "platform/Gui.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/Win32Gui.h"
#include "storage/kvFileUtils.h"

#ifdef VARNO_WITH_MIMALLOC
#include <mimalloc.h>
#endif

namespace {

#ifdef VARNO_WITH_MIMALLOC
// The allocator takes memory from the system in 2 MB pages where it can: a
// run over thousands of reports touches a hundred megabytes of fresh memory,
// and in 4 KB pages that is thousands of page faults, a fifth of a run's time
// after one report was collected again. A thread's first segments are
// committed at once too: committed piece by piece, they cannot be given large
// pages. Both must be known before the first allocation, which the libraries'
// own start-up makes, so they are set before any of it runs. The allocator's
// own MIMALLOC_LARGE_OS_PAGES and MIMALLOC_EAGER_COMMIT_DELAY still decide
// otherwise.
void ChooseLargePages(int, char**, char**) {
  mi_option_set_enabled_default(mi_option_large_os_pages, true);
  mi_option_set_default(mi_option_eager_commit_delay, 0);
}
[[maybe_unused]] __attribute__((section(".preinit_array"), used)) void (*const kChooseLargePages)(int, char**, char**) =
    ChooseLargePages;
#endif

// The window the build has: FLTK on Linux when the library was found, the
// system's own on Windows, none otherwise.
#if defined(VARNO_HAVE_FLTK) || defined(VARNO_HAVE_WIN32_WINDOW)
constexpr bool kBuiltWithWindow = true;
#else
constexpr bool kBuiltWithWindow = false;
#endif

// The options that answer without a run: --help, --version, --check, a
// request for help in another form (-h, -?, /?) and a wrong option. They
// never open a window. Returns the exit status, or -1 when the program is to
// run.
int AnswerOptions(const TCommandLine& line, const std::string& exePath) {
  std::string folder = ExtractFilePath(exePath);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!line.UnknownOptions.empty()) {
    std::cerr << "varno_w: unknown option '" << line.UnknownOptions.front() << "'\n\n" << UsageText(folder);
    return kExitSetupEnded;
  }
  if (line.Help || line.HelpAsked) {
    std::cout << UsageText(folder);
    // Only --help is the option; the other forms answer as a wrong option
    // does, so that a script that used one learns it was not run.
    return line.Help ? kExitConverted : kExitSetupEnded;
  }
  if (line.Version) {
    std::cout << VersionText(kBuiltWithWindow);
    return kExitConverted;
  }
  if (line.Check) return CheckSetup(RealDisk(), RealClock(), exePath, line.Words, line.AllNames, std::cout, std::cerr);
  return -1;
}

#ifdef VARNO_HAVE_FLTK
// The X server went away while the window was up: the run ends through the
// last-resort handler (log entry when logging, the message on standard error
// now that no window can show it) and the platform then ends the process at
// once. Skipping the destructors loses nothing: documents write only when
// told, never when destroyed; the log is on disk line by line; the state
// file is saved only by a conversion that got to its end; a page being
// written leaves at most its hidden temporary file, as a killed run does.
int EndRunOnDisplayLost(TForm1& form) {
  form.ErrorToLog(EVarnoError(TErrorKind::Foreign, "The display was lost"));
  return kExitErrorHandled;
}
#endif

// The window platform, or null (after a line saying why, where someone asked
// for a window) when this session has none.
std::unique_ptr<IPlatform> CreateWindowPlatform(TForm1& form) {
  if (!DisplayAvailable()) return nullptr;
#if defined(VARNO_HAVE_FLTK)
  const std::string problem = WindowDisplayProblem();
  if (problem.empty()) {
    SetDisplayLostHandler([&form] { return EndRunOnDisplayLost(form); });
    return CreateFltkPlatform(form.Progress(), form.Caption());
  }
  // A display was asked for, so say why there is no window; the run is
  // then the same as without a display.
  std::cerr << "varno_w: " << problem << "; running without a window\n";
  return nullptr;
#elif defined(VARNO_HAVE_WIN32_WINDOW)
  // On a desktop someone sees (not a service's, nor a task's that runs
  // whether anyone is logged on or not).
  auto platform = CreateWin32Platform(form.Progress(), form.Caption());
  if (!platform) std::cerr << "varno_w: the window cannot be created; running without a window\n";
  return platform;
#else
  (void)form;
  return nullptr;
#endif
}

std::unique_ptr<IPlatform> CreatePlatform(TForm1& form) {
  if (auto platform = CreateWindowPlatform(form)) return platform;
  return std::make_unique<THeadlessPlatform>();
}

}  // namespace

int main(int argc, char** argv) {
  // Only the decimal separator follows the environment; byte handling of the
  // reports must never depend on a locale.
  std::setlocale(LC_NUMERIC, "");
  AttachParentConsole();

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string exePath = ExePath();
  const int answered = AnswerOptions(ParseCommandLine(args), exePath);
  if (answered >= 0) return answered;
  // The real disk and clock: everything below takes them from here.
  auto form = std::make_unique<TForm1>(RealDisk(), RealClock(), exePath, std::move(args));
  return form->Run(CreatePlatform(*form));
}
