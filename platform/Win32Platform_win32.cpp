// The program's window on Windows: the main window with its logo and
// progress bar, the first-run setup dialog and the message boxes, on plain
// user32 and GDI (the manifest brings common controls 6 and DPI awareness).
#include <windows.h>
#include <commctrl.h>
#include <shobjidl.h>
// IPlatform names its box MessageBox; the system's is called as MessageBoxW.
#undef MessageBox

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/Logo.h"
#include "platform/ProgressView.h"
#include "platform/Win32Disk.h"
#include "platform/Win32Gui.h"
#include "platform/WindowLayout.h"

namespace {

constexpr int kBarFontSize = 17;  // the panel's font, which the bar draws its text in
constexpr UINT kStartDelayMs = 1500;
constexpr UINT_PTR kStartTimerId = 1;
constexpr uint64_t kCheckIntervalMs = 10;
constexpr const wchar_t* kMainClass = L"varno_w main window";
constexpr const wchar_t* kBoxTitle = L"varno_w";

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The manifest declares the program DPI aware, so Windows does not stretch
// its windows: sizes designed at 96 DPI are scaled here.
int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int Scaled(int px, int dpi) { return MulDiv(px, dpi, USER_DEFAULT_SCREEN_DPI); }

// Paths are kept with "/" between names; Windows users read "\".
std::wstring ShownPath(const std::string& path) {
  std::wstring wide = WideFromCp1251(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(std::max(GetWindowTextW(window, text.data(), static_cast<int>(text.size())), 0)));
  return text;
}

// Places a window's outer rectangle in the middle of the primary screen.
POINT CentredOnScreen(int width, int height) {
  return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

// Draws a picture into the width x height pixels at (x, y): as it is when
// the sizes match, else stretched. A top-down 32-bit DIB holds 0x00RRGGBB
// where TColor keeps red in the low byte.
void DrawPicture(HDC dc, const TBitmap& picture, int x, int y, int width, int height,
                 std::vector<uint32_t>& scratch) {
  scratch.resize(picture.Pixels.size());
  for (size_t i = 0; i < picture.Pixels.size(); ++i) {
    const TColor c = picture.Pixels[i];
    scratch[i] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }
  BITMAPINFO info {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.Width;
  info.bmiHeader.biHeight = -picture.Height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (width == picture.Width && height == picture.Height) {
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(picture.Height), scratch.data(), &info, DIB_RGB_COLORS);
    return;
  }
  // Only the logo on a screen above 96 DPI is stretched.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, x, y, width, height, 0, 0, picture.Width, picture.Height, scratch.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
}

void FillWhite(HDC dc, const RECT& r) { FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }

// ---- the setup dialog ----------------------------------------------------------

// The layout of platform/WindowLayout.h, and the "..." buttons' width.
constexpr int kBrowseW = 22;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

constexpr int kFirstEditId = 100;
constexpr int kFirstBrowseId = 200;

// A dialog template without controls: they are made in pixels when the
// dialog opens, since a template's dialog units follow the font rather than
// the screen. DLGTEMPLATE is followed by the menu, class and title words
// (all empty), and the whole must be DWORD aligned.
struct TEmptyDialogTemplate {
  alignas(DWORD) std::array<WORD, 16> Words {};
  TEmptyDialogTemplate() {
    DLGTEMPLATE head {};
    head.style = kDialogStyle;
    head.dwExtendedStyle = kDialogExStyle;
    static_assert(sizeof head + 3 * sizeof(WORD) <= sizeof Words);
    std::memcpy(Words.data(), &head, sizeof head);
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(Words.data()); }
};

struct TComRelease {
  void operator()(IUnknown* p) const { p->Release(); }
};
template <class T>
using TComPtr = std::unique_ptr<T, TComRelease>;

// COM for the folder browser, for as long as it is open. A thread that
// already has another apartment keeps it.
class TComApartment {
 public:
  TComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~TComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  HRESULT result_;
};

bool IsFolder(const std::wstring& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's folder browser, starting in startFolder; the chosen folder,
// or "" when none was chosen.
std::wstring PickFolder(HWND owner, const std::wstring& startFolder) {
  TComApartment apartment;
  IFileOpenDialog* raw = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw)))) return {};
  const TComPtr<IFileOpenDialog> picker(raw);
  DWORD options = 0;
  picker->GetOptions(&options);
  picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  picker->SetTitle(L"Select folder");
  IShellItem* start = nullptr;
  if (SUCCEEDED(SHCreateItemFromParsingName(startFolder.c_str(), nullptr, IID_PPV_ARGS(&start)))) {
    picker->SetFolder(start);
    start->Release();
  }
  if (FAILED(picker->Show(owner))) return {};  // cancelled
  IShellItem* chosen = nullptr;
  if (FAILED(picker->GetResult(&chosen))) return {};
  const TComPtr<IShellItem> item(chosen);
  PWSTR path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) return {};
  std::wstring result = path;
  CoTaskMemFree(path);
  return result;
}

// One folder box: an edit field and a "..." button that opens the folder
// browser in the field's folder.
struct TFolderBox {
  std::string* Folder = nullptr;  // the value shown, replaced on OK
  std::wstring Shown;            // its text as first shown
  HWND Edit = nullptr;

  // The bytes given when the text was not edited, else the text typed or
  // picked in the program's windows-1251.
  std::string Value() const {
    const std::wstring text = WindowText(Edit);
    return text == Shown ? *Folder : Cp1251PathFromWide(text);
  }
};

// The modal "FirstRun Setup" dialog: four folder boxes, where the other
// settings are, and OK. Return is OK (the default button); Escape and the
// close box cancel.
class TSetupDialog {
 public:
  TSetupDialog(TSetupFolders& folders, int dpi) : folders_(folders), dpi_(dpi) {
    // In the order Tab visits them: templates, reports, output, then OK, then
    // the reference folder.
    boxes_[0].Folder = &folders_.Templates;
    boxes_[1].Folder = &folders_.Files;
    boxes_[2].Folder = &folders_.Www;
    boxes_[3].Folder = &folders_.Base;
  }
  ~TSetupDialog() {
    if (font_) DeleteObject(font_);
  }
  TSetupDialog(const TSetupDialog&) = delete;
  TSetupDialog& operator=(const TSetupDialog&) = delete;

  // True when closed with OK; the folders are then the boxes' values.
  bool Show(HWND owner) {
    const TEmptyDialogTemplate dialogTemplate;
    const INT_PTR result = DialogBoxIndirectParamW(Instance(), dialogTemplate.Get(), owner, Procedure,
                                                   reinterpret_cast<LPARAM>(this));
    return result == IDOK;
  }

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      reinterpret_cast<TSetupDialog*>(lParam)->Create(dialog);
      return FALSE;  // the focus is set already
    }
    auto* self = reinterpret_cast<TSetupDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    switch (message) {
      case WM_COMMAND:
        return self->Command(dialog, LOWORD(wParam));
      case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      default:
        return FALSE;
    }
  }

  int S(int px) const { return Scaled(px, dpi_); }

  HFONT ControlFont() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

  BOOL Command(HWND dialog, int id) {
    if (id == IDOK) {
      for (const TFolderBox& box : boxes_) *box.Folder = box.Value();
      EndDialog(dialog, IDOK);
      return TRUE;
    }
    if (id == IDCANCEL) {
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    const int box = id - kFirstBrowseId;
    if (box < 0 || box >= static_cast<int>(boxes_.size())) return FALSE;
    Browse(dialog, boxes_[static_cast<size_t>(box)]);
    return TRUE;
  }

  // Browsing starts in the folder typed, else in the program's folder.
  void Browse(HWND dialog, TFolderBox& box) {
    std::wstring start = WindowText(box.Edit);
    if (!IsFolder(start)) {
      start = ShownPath(folders_.IniPath);
      start.erase(std::min(start.size(), start.rfind(L'\\')));
    }
    const std::wstring chosen = PickFolder(dialog, start);
    if (!chosen.empty()) SetWindowTextW(box.Edit, chosen.c_str());
    // Back to the field, as the button takes no focus of its own: Return is
    // then OK again rather than another click on "...".
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box.Edit), TRUE);
  }

  HWND AddControl(HWND dialog, const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                  int x, int y, int width, int height, int id = 0) {
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                                   height, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(),
                                   nullptr);
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
    return control;
  }

  // A caption right-aligned against the field column, centred on the line
  // at y (in pixels) that is height pixels high.
  void AddLabel(HWND dialog, const std::wstring& text, int lines, int y, int height) {
    const int textHeight = lines * lineHeight_;
    AddControl(dialog, L"STATIC", text, SS_RIGHT | SS_NOPREFIX, 0, S(4), y + (height - textHeight) / 2,
               S(kLabelRight - 4), textHeight);
  }

  void AddFolderBox(HWND dialog, size_t index, int y, int width) {
    TFolderBox& box = boxes_[index];
    box.Shown = ShownPath(*box.Folder);
    const int browseW = S(kBrowseW);
    box.Edit = AddControl(dialog, L"EDIT", box.Shown, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, S(kFieldX),
                          S(y), width - browseW, S(kFieldH), kFirstEditId + static_cast<int>(index));
    // The button takes no Tab stop: Tab moves between the fields only.
    AddControl(dialog, L"BUTTON", L"...", BS_PUSHBUTTON, 0, S(kFieldX) + width - browseW, S(y), browseW,
               S(kFieldH), kFirstBrowseId + static_cast<int>(index));
  }

  // The font and how much wider than its classic width the dialog must be
  // so that the settings path fits in one line beside the OK button.
  int MeasureText(HWND dialog, const std::wstring& iniPath) {
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(dialog);
    const HGDIOBJ old = SelectObject(dc, ControlFont());
    TEXTMETRICW tm {};
    GetTextMetricsW(dc, &tm);
    lineHeight_ = std::max<int>(tm.tmHeight, 1);
    SIZE pathSize {};
    GetTextExtentPoint32W(dc, iniPath.c_str(), static_cast<int>(iniPath.size()), &pathSize);
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    const int room = S(kOkX - 6) - S(kFieldX + 2);
    const int most = std::max(GetSystemMetrics(SM_CXSCREEN) - S(kDialogW) - S(40), 0);
    return std::clamp(static_cast<int>(pathSize.cx) - room, 0, most);
  }

  void Create(HWND dialog) {
    const std::wstring iniPath = ShownPath(folders_.IniPath);
    const int extra = MeasureText(dialog, iniPath);
    SetWindowTextW(dialog, L"FirstRun Setup");
    RECT frame {0, 0, S(kDialogW) + extra, S(kDialogH)};
    AdjustWindowRectEx(&frame, kDialogStyle, FALSE, kDialogExStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const POINT at = CentredOnScreen(width, height);
    SetWindowPos(dialog, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

    AddLabel(dialog, L"Directory with\r\ntemplate files (sh_*.txt)", 2, S(19), S(kFieldH));
    AddLabel(dialog, L"Directory of files from\r\nprogram Varno-2 (BASE)", 2, S(53), S(kFieldH));
    AddLabel(dialog, L"Directory of files from\r\nprogram Kestrin", 2, S(90), S(kFieldH));
    AddLabel(dialog, L"Root directory to\r\nwriting HTML-files", 2, S(125), S(kFieldH));
    AddLabel(dialog, L"Other settings in", 1, S(kOkY), S(kOkH));
    AddControl(dialog, L"STATIC", iniPath, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 0, S(kFieldX + 2),
               S(kOkY) + (S(kOkH) - lineHeight_) / 2, S(kOkX - 8 - kFieldX) + extra, lineHeight_);
    // Created in Tab order: templates, reports, output, OK, reference folder.
    const int fieldW = S(kFieldW) + extra;
    AddFolderBox(dialog, 0, 19, fieldW);
    AddFolderBox(dialog, 1, 90, fieldW);
    AddFolderBox(dialog, 2, 125, fieldW);
    AddControl(dialog, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, S(kOkX) + extra, S(kOkY), S(kOkW),
               S(kOkH), IDOK);
    AddFolderBox(dialog, 3, 53, fieldW);
    SetFocus(boxes_[0].Edit);
    SendMessageW(boxes_[0].Edit, EM_SETSEL, 0, -1);
  }

  TSetupFolders& folders_;
  int dpi_;
  HFONT font_ = nullptr;  // the system's message font, made here and deleted with the dialog
  int lineHeight_ = 13;
  std::array<TFolderBox, 4> boxes_;
};

// ---- the platform ------------------------------------------------------------

class TWin32Platform final : public IPlatform {
 public:
  TWin32Platform(IProgressView& progress, const std::string& caption)
      : progress_(progress), dpi_(ScreenDpi()), logo_(MakeLogo()) {
    INITCOMMONCONTROLSEX controls {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    const int clientW = S(kMainWidth), clientH = S(kMainHeight);
    logoRect_ = {1, 1, 1 + S(kLogoWidth), 1 + S(kLogoHeight)};
    barRect_ = {logoRect_.right, 1, clientW - 1, clientH - 1};
    if (!RegisterMainClass()) return;
    RECT frame {0, 0, clientW, clientH};
    AdjustWindowRectEx(&frame, kMainStyle, FALSE, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const POINT at = CentredOnScreen(width, height);
    window_ = CreateWindowExW(0, kMainClass, WideFromCp1251(caption).c_str(), kMainStyle, at.x, at.y, width, height,
                              nullptr, nullptr, Instance(), this);
    progress_.SetFontSize(S(kBarFontSize));
    progress_.SetBounds(barRect_.right - barRect_.left, barRect_.bottom - barRect_.top);
  }

  ~TWin32Platform() override {
    if (window_) {
      KillTimer(window_, kStartTimerId);
      DestroyWindow(window_);
    }
    UnregisterClassW(kMainClass, Instance());
  }

  TWin32Platform(const TWin32Platform&) = delete;
  TWin32Platform& operator=(const TWin32Platform&) = delete;

  bool Created() const { return window_ != nullptr; }

  bool HasWindow() const override { return true; }

  void Run(const std::function<void()>& startTimer) override {
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    // A repeating timer: should a moving or sizing loop of the system take a
    // tick, the next one still reaches the loop below.
    SetTimer(window_, kStartTimerId, kStartDelayMs, nullptr);
    MSG msg;
    while (IsWindowVisible(window_) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.hwnd == window_ && msg.message == WM_TIMER && msg.wParam == kStartTimerId) {
        KillTimer(window_, kStartTimerId);
        // The run happens here rather than in the window procedure, so a
        // failure reaches the caller without crossing the system's frames.
        try {
          startTimer();
        } catch (...) {
          CloseMainWindow();
          throw;
        }
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    KillTimer(window_, kStartTimerId);
  }

  void CloseMainWindow() override { ShowWindow(window_, SW_HIDE); }

  // A run calls this after every report; handling messages and repainting
  // more often than the eye can follow only slows the run down.
  void ProcessMessages() override {
    const uint64_t now = TickCountMs(RealClock());
    if (now >= lastCheckMs_ && now - lastCheckMs_ < kCheckIntervalMs) return;
    lastCheckMs_ = now;
    PumpMessages();
  }

  void Pause(int ms) override {
    const uint64_t start = TickCountMs(RealClock());
    const uint64_t length = static_cast<uint64_t>(std::max(ms, 0));
    for (;;) {
      PumpMessages();
      const uint64_t now = TickCountMs(RealClock());
      if (now < start || now - start >= length) return;
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(length - (now - start)), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
    }
  }

  void MessageBox(const std::string& text) override { ShowBox(text, MB_OK); }

  bool ShowSetupDialog(TSetupFolders& folders) override {
    TSetupDialog dialog(folders, dpi_);
    return dialog.Show(Owner());
  }

  void ShowException(const std::string& message) override { ShowBox(message, MB_OK | MB_ICONERROR); }

  // The bar is painted with the next handling of messages, at most every
  // kCheckIntervalMs during a run, since the bar changes with every report.
  void ProgressChanged(const IProgressView&) override { InvalidateRect(window_, &barRect_, FALSE); }

 private:
  static constexpr DWORD kMainStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

  int S(int px) const { return Scaled(px, dpi_); }

  static bool RegisterMainClass() {
    WNDCLASSEXW windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = Instance();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.lpszClassName = kMainClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWin32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_PAINT:
        if (!self) break;
        self->Paint(window);
        return 0;
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
      case WM_CLOSE:
        // As the close box of the other window: the window goes, which ends
        // Run; a run under way finishes first.
        ShowWindow(window, SW_HIDE);
        return 0;
      case WM_TIMER:
        return 0;  // the start timer is Run's
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  // The white panel with its thin sunken edge, the logo and the bar.
  void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    const int saved = SaveDC(dc);
    ExcludeClipRect(dc, barRect_.left, barRect_.top, barRect_.right, barRect_.bottom);
    FillWhite(dc, client);
    DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
    DrawPicture(dc, logo_, logoRect_.left, logoRect_.top, logoRect_.right - logoRect_.left,
                logoRect_.bottom - logoRect_.top, scratch_);
    RestoreDC(dc, saved);
    PaintBar(dc);
    EndPaint(window, &ps);
  }

  // The bar's own picture, or the panel's white while it is hidden.
  void PaintBar(HDC dc) {
    const TBitmap& canvas = progress_.Canvas();
    const int barW = barRect_.right - barRect_.left, barH = barRect_.bottom - barRect_.top;
    if (!progress_.Visible() || canvas.Empty()) {
      FillWhite(dc, barRect_);
      return;
    }
    const int width = std::min(canvas.Width, barW), height = std::min(canvas.Height, barH);
    if (width < canvas.Width || height < canvas.Height) {
      // Clipped to the bar: the picture is larger than the place for it.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, barRect_.left, barRect_.top, barRect_.right, barRect_.bottom);
      DrawPicture(dc, canvas, barRect_.left, barRect_.top, canvas.Width, canvas.Height, scratch_);
      RestoreDC(dc, saved);
    } else {
      DrawPicture(dc, canvas, barRect_.left, barRect_.top, width, height, scratch_);
    }
    if (width < barW) FillWhite(dc, {barRect_.left + width, barRect_.top, barRect_.right, barRect_.bottom});
    if (height < barH) FillWhite(dc, {barRect_.left, barRect_.top + height, barRect_.left + width, barRect_.bottom});
  }

  static void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that owns it
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  // Boxes belong to the main window while it shows, so they come up in
  // front of it and it waits for them.
  HWND Owner() const { return IsWindowVisible(window_) ? window_ : nullptr; }

  void ShowBox(const std::string& text, UINT type) {
    const std::wstring wide = WideFromCp1251(text);
    ::MessageBoxW(Owner(), wide.c_str(), kBoxTitle, type | MB_SETFOREGROUND);
  }

  IProgressView& progress_;
  int dpi_;
  TBitmap logo_;
  RECT logoRect_ {};
  RECT barRect_ {};
  HWND window_ = nullptr;
  std::vector<uint32_t> scratch_;
  uint64_t lastCheckMs_ = 0;
};

}  // namespace

std::unique_ptr<IPlatform> CreateWin32Platform(IProgressView& progress, const std::string& caption) {
  auto platform = std::make_unique<TWin32Platform>(progress, caption);
  if (!platform->Created()) return nullptr;
  return platform;
}
