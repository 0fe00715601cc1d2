#include "platform/win32/win32_menu_request.h"

#include <memory>

#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_text.h"
#include "tray/menu_request.h"

namespace koropon {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user a process runs as, as its token says; empty when it cannot be read.
std::vector<unsigned char> ProcessUser(HANDLE process) {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) return {};
  const UniqueHandle token(raw_token);
  DWORD size = 0;
  GetTokenInformation(raw_token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(raw_token, TokenUser, buffer.data(), size, &size)) return {};
  return buffer;
}

bool SameUser(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.empty() || b.empty()) return false;
  return EqualSid(reinterpret_cast<const TOKEN_USER*>(a.data())->User.Sid,
                  reinterpret_cast<const TOKEN_USER*>(b.data())->User.Sid) != FALSE;
}

// Another user's program on the same desktop (started with "run as") must not be reached,
// nor a window of another session.
bool OfThisUserAndSession(DWORD process_id, const std::vector<unsigned char>& me) {
  DWORD session = 0;
  DWORD my_session = 0;
  if (!ProcessIdToSessionId(process_id, &session) ||
      !ProcessIdToSessionId(GetCurrentProcessId(), &my_session) || session != my_session)
    return false;
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id));
  return process != nullptr && SameUser(ProcessUser(process.get()), me);
}

}  // namespace

std::vector<std::u16string> CommandArguments() {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::u16string> args;
  if (argv == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(FromWide(argv[i]));
  LocalFree(argv);
  return args;
}

UINT MenuRequestMessage() { return RegisterWindowMessageW(L"koropon-navi.menu-request"); }

bool PostMenuRequest(HWND window, TrayMenu request) {
  const UINT message = MenuRequestMessage();
  return message != 0 && window != nullptr &&
         PostMessageW(window, message, static_cast<WPARAM>(MenuRequestCode(request)), 0) != FALSE;
}

bool Win32MenuChannel::Send(TrayMenu request) {
  const std::vector<unsigned char> me = ProcessUser(GetCurrentProcess());
  bool sent = false;
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, Win32HiddenWindow::kClassName,
                                 Win32HiddenWindow::kTitle)) != nullptr) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    if (process_id == 0 || process_id == GetCurrentProcessId() ||
        !OfThisUserAndSession(process_id, me))
      continue;
    // The menu needs the foreground, which Windows gives only to the program the user is
    // working with: this start, from the user's shortcut, hands its right on.
    AllowSetForegroundWindow(process_id);
    if (PostMenuRequest(window, request)) sent = true;
  }
  return sent;
}

}  // namespace koropon
