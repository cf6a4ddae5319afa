// The entry point: decides between the window and the headless platform
// before any toolkit call, then runs the main window's single run.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Form.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#ifdef VARNO_HAVE_FLTK
#include "platform/Gui.h"
#endif

namespace {

std::unique_ptr<IPlatform> CreatePlatform(TForm1& form) {
#ifdef VARNO_HAVE_FLTK
  if (DisplayAvailable()) {
    const std::string problem = WindowDisplayProblem();
    if (problem.empty()) return CreateFltkPlatform(form.Progress(), form.Caption());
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
  auto form = std::make_unique<TForm1>(ExePath(), std::move(args));
  return form->Run(CreatePlatform(*form));
}
