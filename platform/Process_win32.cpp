#include "platform/Process.h"

#include <windows.h>

#include <cwchar>
#include <algorithm>

#include "platform/Win32Disk.h"

namespace {

// How often a command that says nothing is looked at.
constexpr DWORD kPollMs = 50;

class THandle {
 public:
  THandle() = default;
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  ~THandle() { Close(); }
  HANDLE Get() const { return h_; }
  HANDLE* Out() { return &h_; }
  void Reset(HANDLE h) {
    Close();
    h_ = h;
  }
  void Close() {
    if (h_ && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_ = nullptr;
};

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring wide = text ? text : L"";
  if (text) LocalFree(text);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.pop_back();
  return wide.empty() ? "error " + std::to_string(code) : Cp1251FromWide(wide);
}

// How long the document's writer may go on after the command ended.
constexpr DWORD kWriterGraceMs = 2000;

// Writes the document into the command's input, then closes it.
struct TWriter {
  HANDLE Pipe;
  std::string_view Input;

  static DWORD WINAPI Main(void* self) {
    const TWriter& w = *static_cast<TWriter*>(self);
    size_t written = 0;
    while (written < w.Input.size()) {
      DWORD n = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(w.Input.size() - written, 1 << 16));
      if (!WriteFile(w.Pipe, w.Input.data() + written, chunk, &n, nullptr)) break;
      written += n;
    }
    CloseHandle(w.Pipe);  // the command's end of input
    return 0;
  }
};

// What is waiting in the pipe, read without blocking.
void Drain(HANDLE pipe, std::string& kept) {
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0) return;
    const size_t room = TCommandOutcome::kKeptOutput - std::min(kept.size(), TCommandOutcome::kKeptOutput);
    kept.append(buffer, std::min<size_t>(read, room));
  }
}

class TWin32CommandRunner final : public ICommandRunner {
 public:
  TCommandOutcome Run(const std::string& command, std::string_view input, int timeoutSec,
                      const std::function<bool()>& stopAsked) const override {
    TCommandOutcome outcome;
    const ULONGLONG started = GetTickCount64();
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    THandle inRead, inWrite, outRead, outWrite;
    if (!CreatePipe(inRead.Out(), inWrite.Out(), &inherit, 0) ||
        !CreatePipe(outRead.Out(), outWrite.Out(), &inherit, 0)) {
      outcome.Error = SystemMessage(GetLastError());
      return outcome;
    }
    // Only the command's ends are inherited.
    SetHandleInformation(inWrite.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = outWrite.Get();
    const wchar_t* comspec = _wgetenv(L"ComSpec");
    std::wstring line = L"\"" + std::wstring(comspec && *comspec ? comspec : L"cmd.exe") + L"\" /d /s /c \"" +
                        WideFromCp1251(command) + L"\"";
    // A job holds the command and whatever it starts, so that a stop ends them all.
    THandle job;
    job.Reset(CreateJobObjectW(nullptr, nullptr));
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
      outcome.Error = SystemMessage(GetLastError());
      return outcome;
    }
    THandle processHandle, threadHandle;
    processHandle.Reset(process.hProcess);
    threadHandle.Reset(process.hThread);
    const bool inJob = job.Get() && AssignProcessToJobObject(job.Get(), process.hProcess);
    ResumeThread(process.hThread);
    inRead.Close();
    outWrite.Close();
    outcome.Started = true;

    // The document is written on a thread of its own: a write to a full
    // pipe waits for the command to read, and fails once it has ended.
    TWriter writer{inWrite.Get(), input};
    THandle writerThread;
    writerThread.Reset(CreateThread(nullptr, 0, TWriter::Main, &writer, 0, nullptr));
    if (writerThread.Get()) *inWrite.Out() = nullptr;  // the writer closes it
    else inWrite.Close();

    const ULONGLONG deadline = started + static_cast<ULONGLONG>(timeoutSec > 0 ? timeoutSec : 0) * 1000;
    for (;;) {
      if (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_OBJECT_0) break;
      Drain(outRead.Get(), outcome.Output);
      if (GetTickCount64() >= deadline) {
        outcome.TimedOut = true;
        break;
      }
      if (stopAsked && stopAsked()) {
        outcome.Stopped = true;
        break;
      }
    }
    if (outcome.TimedOut || outcome.Stopped) {
      if (inJob) TerminateJobObject(job.Get(), 1);
      else TerminateProcess(process.hProcess, 1);
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) outcome.ExitStatus = static_cast<int>(code);
    Drain(outRead.Get(), outcome.Output);
    // Something the command left running may hold its input open without
    // reading it: the writer is given up on after a while.
    if (writerThread.Get() && WaitForSingleObject(writerThread.Get(), kWriterGraceMs) != WAIT_OBJECT_0) {
      CancelSynchronousIo(writerThread.Get());
      WaitForSingleObject(writerThread.Get(), INFINITE);
    }
    outcome.Milliseconds = GetTickCount64() - started;
    return outcome;
  }
};

}  // namespace

const ICommandRunner& RealCommandRunner() {
  static const TWin32CommandRunner runner;
  return runner;
}
