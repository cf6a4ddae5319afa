// The program's window on FLTK 1.3: the main window with its logo and progress
// bar, the first-run setup dialog and the message boxes.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/DisplayText.h"
#include "platform/Gui.h"
#include "platform/Logo.h"
#include "platform/WindowLayout.h"
#include "platform/ProgressView.h"

namespace {

constexpr double kStartDelaySeconds = 1.5;
constexpr const char* kBoxTitle = "varno_w";

// FLTK draws UTF-8; the program's texts may be windows-1251.
std::string ToUtf8(const std::string& bytes) { return Utf8Encode(DisplayChars(bytes)); }

// Line ends as FLTK draws them: CR LF and lone CR become LF.
std::string UnixLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out.push_back('\n');
    }
  }
  return out;
}

void CentreOnScreen(Fl_Window& w) { w.position((Fl::w() - w.w()) / 2, (Fl::h() - w.h()) / 2); }

// Runs a window modally: returns when it has been hidden.
void RunModal(Fl_Window& w) {
  w.set_modal();
  w.show();
  while (w.shown()) Fl::wait();
}

// ---- the X display -------------------------------------------------------------

// Set once the X server went away: from then on nothing may talk to it, and
// what the window would show goes to standard error.
bool gDisplayLost = false;

// The connection that showed the display can be opened, held until the
// toolkit has its own: an X server resets when its last client leaves and
// refuses connections for a moment while it does.
Display* gCheckedDisplay = nullptr;

std::function<int()>& DisplayLostHandler() {
  static std::function<int()> handler;
  return handler;
}

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

void PrintToStderr(const std::string& text) {
  std::cerr << text << '\n';
  std::cerr.flush();
}

// Xlib's I/O error handler: the connection to the X server is gone. Xlib ends
// the process when this returns, so the program ends here, on its own terms.
int OnDisplayLost(Display*) {
  gDisplayLost = true;
  // Taken out before the call, so a loss met again inside it ends at once.
  const std::function<int()> handler = std::exchange(DisplayLostHandler(), nullptr);
  int status = 1;
  if (handler) {
    status = handler();
  } else {
    PrintToStderr("varno_w: the display was lost");
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(status);
}

// ---- widgets -----------------------------------------------------------------

// A picture as FLTK takes it: three bytes (red, green, blue) a pixel.
void RgbBytes(const TBitmap& picture, std::vector<unsigned char>& rgb) {
  rgb.resize(picture.Pixels.size() * 3);
  for (size_t i = 0; i < picture.Pixels.size(); ++i) {
    const TColor c = picture.Pixels[i];
    rgb[3 * i] = static_cast<unsigned char>(c & 0xFF);
    rgb[3 * i + 1] = static_cast<unsigned char>((c >> 8) & 0xFF);
    rgb[3 * i + 2] = static_cast<unsigned char>((c >> 16) & 0xFF);
  }
}

// Shows the progress bar's own picture, or the panel's white while hidden.
class TProgressView : public Fl_Widget {
 public:
  TProgressView(IProgressView& progress, int x, int y, int w, int h)
      : Fl_Widget(x, y, w, h), progress_(progress) {}

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    fl_rectf(x(), y(), w(), h(), FL_WHITE);
    const TBitmap& canvas = progress_.Canvas();
    if (progress_.Visible() && !canvas.Empty()) {
      RgbBytes(canvas, rgb_);
      fl_draw_image(rgb_.data(), x(), y(), canvas.Width, canvas.Height, 3);
    }
    fl_pop_clip();
  }

 private:
  IProgressView& progress_;
  std::vector<unsigned char> rgb_;
};

// A text drawn as it is: unlike widget labels, '@' starts no symbol.
class TTextBox : public Fl_Widget {
 public:
  TTextBox(int x, int y, int w, int h, std::string text, Fl_Align align, int size = 12)
      : Fl_Widget(x, y, w, h), text_(std::move(text)), align_(align), size_(size) {}

  void draw() override {
    fl_font(FL_HELVETICA, size_);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text_.c_str(), x(), y(), w(), h(), align_, nullptr, 0);
  }

 private:
  std::string text_;
  Fl_Align align_;
  int size_;
};

// A main window that the Escape key does not close (it has no controls).
void MainWindowCallback(Fl_Widget* w, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  w->hide();
}

// ---- message box -------------------------------------------------------------

void ShowBox(const std::string& text) {
  const std::string shown = UnixLines(ToUtf8(text));
  fl_open_display();
  fl_font(FL_HELVETICA, 14);
  int textW = 560, textH = 0;  // wrap width for long lines
  fl_measure(shown.c_str(), textW, textH, 0);
  textW = std::clamp(textW, 200, 700);
  textH = std::max(textH, 20);
  const int w = textW + 40, h = textH + 75;
  Fl_Double_Window box(w, h, kBoxTitle);
  new TTextBox(20, 20, textW, textH, shown, FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, 14);
  auto* ok = new Fl_Return_Button((w - 80) / 2, h - 40, 80, 26, "OK");
  ok->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
  box.end();
  CentreOnScreen(box);
  RunModal(box);
}

// ---- setup dialog ------------------------------------------------------------


bool IsFolder(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the settings file, which is the program's folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// One folder box: an edit field and a "..." button that opens the folder
// browser in the field's folder.
struct TFolderEdit {
  Fl_Input* Input = nullptr;
  std::string Original;     // the bytes given, kept when the field is not edited
  std::string HomeFolder;  // where browsing starts when the field names no folder

  void Create(int y, int width, const std::string& folder, const std::string& homeFolder) {
    Original = folder;
    HomeFolder = homeFolder;
    constexpr int buttonW = 22;
    Input = new Fl_Input(kFieldX, y, width - buttonW, kFieldH);
    Input->textsize(12);
    Input->value(ToUtf8(folder).c_str());
    auto* browse = new Fl_Button(kFieldX + width - buttonW, y, buttonW, kFieldH, "...");
    browse->labelsize(12);
    browse->visible_focus(0);  // Tab moves between the fields only
    browse->callback(Browse, this);
  }

  std::string Value() const {
    const std::string v = Input->value();
    return v == ToUtf8(Original) ? Original : v;
  }

  static void Browse(Fl_Widget*, void* data) {
    auto* edit = static_cast<TFolderEdit*>(data);
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
    chooser.title("Select folder");
    const std::string typed = edit->Input->value();
    chooser.directory(IsFolder(typed) ? typed.c_str() : edit->HomeFolder.c_str());
    if (chooser.show() == 0 && chooser.filename() && *chooser.filename()) edit->Input->value(chooser.filename());
  }
};

// A caption right-aligned against the field column.
void AddLabel(int y, int h, const char* text) {
  new TTextBox(4, y, kLabelRight - 4, h, text, FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
}

// How much wider than its classic width the dialog must be so that the
// settings path fits in one line beside the OK button.
int ExtraWidthFor(const std::string& iniPath) {
  fl_open_display();
  fl_font(FL_HELVETICA, 12);
  const int room = kOkX - 6 - (kFieldX + 2);
  const int need = static_cast<int>(fl_width(iniPath.c_str()));
  return std::clamp(need - room, 0, std::max(Fl::w() - kDialogW - 40, 0));
}

bool RunSetupDialog(TSetupFolders& folders) {
  const std::string iniPath = ToUtf8(folders.IniPath);
  const int extra = ExtraWidthFor(iniPath);
  Fl_Double_Window dialog(kDialogW + extra, kDialogH, "FirstRun Setup");
  // Children in the order Tab visits them: templates, reports, output, OK,
  // reference folder.
  AddLabel(16, 26, "Directory with\ntemplate files (sh_*.txt)");
  AddLabel(51, 26, "Directory of files from\nprogram Varno-2 (BASE)");
  AddLabel(87, 26, "Directory of files from\nprogram Kestrin");
  AddLabel(121, 26, "Root directory to\nwriting HTML-files");
  AddLabel(161, 13, "Other settings in");
  new TTextBox(kFieldX + 2, kOkY, kOkX + extra - kFieldX - 8, 13, iniPath, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  const std::string home = FolderOf(folders.IniPath);
  TFolderEdit templates, base, files, www;
  templates.Create(19, kFieldW + extra, folders.Templates, home);
  files.Create(90, kFieldW + extra, folders.Files, home);
  www.Create(125, kFieldW + extra, folders.Www, home);
  auto* ok = new Fl_Return_Button(kOkX + extra, kOkY, kOkW, kOkH, "OK");
  ok->labelsize(12);
  base.Create(53, kFieldW + extra, folders.Base, home);
  dialog.end();

  bool accepted = false;
  ok->callback([](Fl_Widget* b, void* flag) {
    *static_cast<bool*>(flag) = true;
    b->window()->hide();
  }, &accepted);
  CentreOnScreen(dialog);
  templates.Input->take_focus();
  RunModal(dialog);
  if (!accepted) return false;
  folders.Templates = templates.Value();
  folders.Base = base.Value();
  folders.Files = files.Value();
  folders.Www = www.Value();
  return true;
}

// ---- the platform ------------------------------------------------------------

class TFltkPlatform : public IPlatform {
 public:
  TFltkPlatform(IProgressView& progress, const std::string& caption)
      : progress_(progress), caption_(ToUtf8(caption)) {
    RgbBytes(MakeLogo(), logoPixels_);
    Fl::visual(FL_RGB);  // opens the display
    if (gCheckedDisplay) XCloseDisplay(std::exchange(gCheckedDisplay, nullptr));
    // Only now: opening the display installs the toolkit's own handler, which
    // ends the process with "X I/O error" and nothing in the run's log.
    XSetIOErrorHandler(OnDisplayLost);
    // A write to an X server that is gone raises SIGPIPE, which would end
    // the process (status 141) before Xlib gets to the handler: whether the
    // run ended on its terms depended on its next call to the server being a
    // read or a write. Ignored, the write fails and the handler ends the run.
    // Commands the run starts get the signal's default back.
    std::signal(SIGPIPE, SIG_IGN);
    window_ = std::make_unique<Fl_Double_Window>(kMainWidth, kMainHeight, caption_.c_str());
    window_->callback(MainWindowCallback);
    auto* panel = new Fl_Group(0, 0, kMainWidth, kMainHeight);
    panel->box(FL_THIN_DOWN_BOX);
    panel->color(FL_WHITE);
    logoImage_ = std::make_unique<Fl_RGB_Image>(logoPixels_.data(), kLogoWidth, kLogoHeight, 3);
    auto* logo = new Fl_Box(1, 1, kLogoWidth, kLogoHeight);
    logo->box(FL_NO_BOX);
    logo->image(logoImage_.get());
    const int barX = 1 + kLogoWidth, barW = kMainWidth - 1 - barX, barH = kMainHeight - 2;
    view_ = new TProgressView(progress_, barX, 1, barW, barH);
    panel->end();
    window_->end();
    CentreOnScreen(*window_);
    // The bar's font is the panel's.
    progress_.SetFontSize(17);
    progress_.SetBounds(barW, barH);
  }

  ~TFltkPlatform() override {
    // The handler reports on the run, which is over once its window goes.
    DisplayLostHandler() = nullptr;
    Fl::remove_timeout(StartTimerFired, this);
    if (window_ && !gDisplayLost) window_->hide();
  }

  bool HasWindow() const override { return true; }

  void Run(const std::function<void()>& startTimer) override {
    startTimer_ = startTimer;
    window_->show();
    Fl::add_timeout(kStartDelaySeconds, StartTimerFired, this);
    while (window_->shown()) Fl::wait();
    Fl::remove_timeout(StartTimerFired, this);
    // A failure inside the timer is carried out of the toolkit's loop and
    // given to the caller here.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

  void CloseMainWindow() override {
    if (!gDisplayLost) window_->hide();
  }

  // A run calls this after every report; handling events and redrawing more
  // often than the eye can follow only slows the run down.
  void ProcessMessages() override {
    const uint64_t now = TickCountMs(RealClock());
    if (now >= lastCheckMs_ && now - lastCheckMs_ < kCheckIntervalMs) return;
    lastCheckMs_ = now;
    Fl::check();
  }

  void Pause(int ms) override {
    const uint64_t start = TickCountMs(RealClock());
    for (;;) {
      const uint64_t now = TickCountMs(RealClock());
      if (now < start || now - start >= static_cast<uint64_t>(std::max(ms, 0))) return;
      Fl::wait((static_cast<double>(ms) - static_cast<double>(now - start)) / 1000.0);
    }
  }

  void MessageBox(const std::string& text) override { Show(text); }

  bool ShowSetupDialog(TSetupFolders& folders) override { return RunSetupDialog(folders); }

  void ShowException(const std::string& message) override { Show(message); }

  void ProgressChanged(const IProgressView&) override { view_->redraw(); }

 private:
  // A message box while there is a display, else the text on standard error.
  static void Show(const std::string& text) {
    if (gDisplayLost) {
      PrintToStderr(text);
    } else {
      ShowBox(text);
    }
  }

  static void StartTimerFired(void* self) {
    auto* p = static_cast<TFltkPlatform*>(self);
    try {
      p->startTimer_();
    } catch (...) {
      p->failure_ = std::current_exception();
      p->window_->hide();
    }
  }

  IProgressView& progress_;
  std::string caption_;
  std::vector<unsigned char> logoPixels_;
  std::unique_ptr<Fl_RGB_Image> logoImage_;
  std::unique_ptr<Fl_Double_Window> window_;
  TProgressView* view_ = nullptr;
  std::function<void()> startTimer_;
  std::exception_ptr failure_;
  static constexpr uint64_t kCheckIntervalMs = 10;
  uint64_t lastCheckMs_ = 0;
};

}  // namespace

std::string WindowDisplayProblem() {
  if (!EnvironmentSet("DISPLAY")) return EnvironmentSet("WAYLAND_DISPLAY") ? "Wayland without X11" : "no display";
  if (!gCheckedDisplay) gCheckedDisplay = XOpenDisplay(nullptr);
  if (!gCheckedDisplay) return std::string("cannot open the display ") + XDisplayName(nullptr);
  return "";
}

void SetDisplayLostHandler(std::function<int()> handler) { DisplayLostHandler() = std::move(handler); }

std::unique_ptr<IPlatform> CreateFltkPlatform(IProgressView& progress, const std::string& caption) {
  return std::make_unique<TFltkPlatform>(progress, caption);
}
