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
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "storage/kvFileUtils.h"
#ifdef VARNO_HAVE_FLTK
#include "platform/Gui.h"
#endif

namespace {

#ifdef VARNO_HAVE_FLTK
constexpr bool kBuiltWithWindow = true;
#else
constexpr bool kBuiltWithWindow = false;
#endif

// The options that answer without a run: --help, --version, --check, and a
// wrong option. They never open a window. Returns the exit status, or -1
// when the program is to run.
int AnswerOptions(const TCommandLine& line, const std::string& exePath) {
  std::string folder = ExtractFilePath(exePath);
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!line.UnknownOptions.empty()) {
    std::cerr << "varno_w: unknown option '" << line.UnknownOptions.front() << "'\n\n" << UsageText(folder);
    return kExitSetupEnded;
  }
  if (line.Help) {
    std::cout << UsageText(folder);
    return kExitConverted;
  }
  if (line.Version) {
    std::cout << VersionText(kBuiltWithWindow);
    return kExitConverted;
  }
  if (line.Check) return CheckSetup(exePath, line.Words, std::cout, std::cerr);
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

std::unique_ptr<IPlatform> CreatePlatform(TForm1& form) {
#ifdef VARNO_HAVE_FLTK
  if (DisplayAvailable()) {
    const std::string problem = WindowDisplayProblem();
    if (problem.empty()) {
      SetDisplayLostHandler([&form] { return EndRunOnDisplayLost(form); });
      return CreateFltkPlatform(form.Progress(), form.Caption());
    }
    // A display was asked for, so say why there is no window; the run is
    // then the same as without a display.
    std::cerr << "varno_w: " << problem << "; running without a window\n";
  }
#else
  (void)form;
#endif
  return std::make_unique<THeadlessPlatform>();
}

}  // namespace

int main(int argc, char** argv) {
  // Only the decimal separator follows the environment; byte handling of the
  // reports must never depend on a locale.
  std::setlocale(LC_NUMERIC, "");

  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string exePath = ExePath();
  const int answered = AnswerOptions(ParseCommandLine(args), exePath);
  if (answered >= 0) return answered;
  auto form = std::make_unique<TForm1>(exePath, std::move(args));
  return form->Run(CreatePlatform(*form));
}
