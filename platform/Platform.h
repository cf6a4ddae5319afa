#pragma once
// The small layer that stands in for the window system: the application
// object's services as the run sees them. Three implementations exist: the
// headless one (no display, or a build without a GUI), the FLTK window on
// Linux and the Win32 window on Windows.
#include <functional>
#include <string>

class IProgressView;

// The four folders the setup dialog shows and returns, and the settings path
// it names.
struct TSetupFolders {
  std::string Templates;  // FOLDERS/Templates
  std::string Base;       // FOLDERS/varno_BASE (reference lists)
  std::string Files;      // FOLDERS/Kestrin_files (report files)
  std::string Www;        // FOLDERS/WWW (output root)
  std::string IniPath;    // shown as "Other settings in"
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;
  virtual bool HasWindow() const = 0;
  // Shows the main window (when there is one) and calls startTimer once,
  // 1500 ms later (headless: at once); returns when the main window closed
  // (headless: when startTimer returned).
  virtual void Run(const std::function<void()>& startTimer) = 0;
  // Closes the main window, which ends Run.
  virtual void CloseMainWindow() = 0;
  // Processes pending window events so the window repaints.
  virtual void ProcessMessages() = 0;
  // Waits ms milliseconds while processing events (skipped when headless).
  virtual void Pause(int ms) = 0;
  // A message box with OK; headless: the text and a line end on stderr.
  virtual void MessageBox(const std::string& text) = 0;
  // The modal setup dialog; true when closed with OK. The folders are edited
  // in place.
  virtual bool ShowSetupDialog(TSetupFolders& folders) = 0;
  // The standard exception box (headless: like MessageBox).
  virtual void ShowException(const std::string& message) = 0;
  // Called whenever the progress bar painted or changed, so the view can
  // show it (window: copy the bitmap; headless terminal: one line).
  virtual void ProgressChanged(const IProgressView& progress) = 0;
};

// The real path of the running executable (symlinks resolved).
std::string ExePath();
// path with its extension replaced by ext (".ini"); appended when the file
// name has none.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// True when a window could be seen: DISPLAY or WAYLAND_DISPLAY set on Linux,
// a visible window station on Windows.
bool DisplayAvailable();
// The Windows program is a GUI-subsystem program, so that started from
// Explorer or a shortcut it opens no console beside its window; started from
// a console (cmd, PowerShell) it writes there: the standard streams that
// have nothing behind them are connected to the console of the parent
// process, when it has one. Streams redirected to a file or a pipe stay as
// they are. Nothing to do on POSIX systems.
void AttachParentConsole();
// True when the given standard stream (0, 1, 2) is a terminal.
bool IsTerminal(int fd);
