// What the end-to-end tests ask of Windows itself, run under Wine beside the program:
//   close           posts WM_CLOSE to the program's hidden main window
//   endsession      sends WM_QUERYENDSESSION and WM_ENDSESSION to every main window of the
//                   program (a running one, a second start showing its refusal), as a
//                   logoff does
//   drop <path>...  puts the files on the clipboard as CF_HDROP only, as a file manager's
//                   copy does
//   tooltips        writes the text of each visible tooltip window (a tray balloon is one),
//                   in UTF-8, each followed by a NUL byte
//   save-loop FILE in-place|rename STOP REPORT LAST
//                   an editor that saves the settings file in a tight loop, as save_loop.py
//                   does for the Linux build: until the file STOP exists, reads FILE, checks
//                   that its own last save is still there ([エディタ] 保存=n) and that the
//                   file was not wiped (the line LAST is still there), and saves the next
//                   number, in place (opened for writing and truncated) or by rename (a new
//                   file moved over it), 0 to 2 ms apart. A save the file's sharing refuses
//                   (the program holds it while it writes) is tried again. Then writes a
//                   JSON report to REPORT: saves, lost, wiped, refused.
//   foreground      writes the title of the window that takes the keyboard (the foreground
//                   window), in UTF-8; nothing when there is none
//   forget-icon     takes the program's tray icon (id 1 of its main window) out of the
//                   shell, as a shell started anew has none of the icons of the one before
//   taskbar-created broadcasts the shell's TaskbarCreated message, as Explorer does when it
//                   (re)starts; Wine's shell never sends it
// Exit status 0 on success, 2 when the window is not there, 1 on any other failure.
//
// Copied as explorer.exe beside the program, it stands in for the file manager that Wine's
// shell starts for a folder (the shell finds explorer.exe in the program's folder first): it
// appends its arguments to explorer.log beside it, in UTF-8, each on a line of its own, after
// a line "--", and ends.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMainWindowClass[] = L"koropon-navi.main";

// The text in the code page (UTF-8, or the ANSI code page: the settings file's own, 932 in
// a Japanese locale).
std::string Narrow(const std::wstring& text, UINT code_page) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}
std::string Utf8(const std::wstring& text) { return Narrow(text, CP_UTF8); }
std::string Ansi(const std::wstring& text) { return Narrow(text, CP_ACP); }

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return bytes.empty() ||
         (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
          written == bytes.size());
}

std::wstring OwnPath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

bool EndsWithNoCase(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() &&
         CompareStringOrdinal(text.c_str() + text.size() - end.size(), static_cast<int>(end.size()),
                              end.c_str(), static_cast<int>(end.size()), TRUE) == CSTR_EQUAL;
}

int RecordOpen(int argc, wchar_t** argv) {
  std::wstring log = OwnPath();
  log.replace(log.size() - 4, 4, L".log");
  const HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::string lines = "--\n";
  for (int i = 1; i < argc; ++i) lines += Utf8(argv[i]) + "\n";
  const bool wrote = WriteAll(file, lines);
  CloseHandle(file);
  return wrote ? 0 : 1;
}

BOOL CALLBACK AddTooltipText(HWND window, LPARAM texts) {
  wchar_t name[64] = {};
  if (!IsWindowVisible(window) || GetClassNameW(window, name, 64) == 0 ||
      CompareStringOrdinal(name, -1, L"tooltips_class32", -1, TRUE) != CSTR_EQUAL)
    return TRUE;
  // The tooltip answers WM_GETTEXT with the text it shows; GetWindowText would give the
  // window's own title, which a tooltip has not got.
  std::wstring text(4096, L'\0');
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 5000, &length) == 0)
    return TRUE;
  text.resize(length);
  *reinterpret_cast<std::string*>(texts) += Utf8(text) + '\0';
  return TRUE;
}

int TooltipTexts() {
  std::string texts;
  EnumWindows(AddTooltipText, reinterpret_cast<LPARAM>(&texts));
  return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), texts) ? 0 : 1;
}

int ForegroundTitle() {
  const HWND window = GetForegroundWindow();
  std::wstring title;
  if (window != nullptr) {
    title.resize(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
    title.resize(static_cast<std::size_t>(
        GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  }
  return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), Utf8(title)) ? 0 : 1;
}

int Drop(const std::vector<std::wstring>& paths) {
  std::wstring list;
  for (const std::wstring& path : paths) list += path + L'\0';
  list += L'\0';
  const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return 1;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  if (!OpenClipboard(nullptr)) return 1;
  EmptyClipboard();
  const bool put = SetClipboardData(CF_HDROP, block) != nullptr;
  CloseClipboard();
  return put ? 0 : 1;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The whole file, or false when it cannot be opened (another program's write holds it).
bool ReadAll(const std::wstring& path, std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes.clear();
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE) && got > 0)
    bytes.append(buffer, got);
  CloseHandle(file);
  return ok;
}

int SaveLoop(const std::wstring& path, bool in_place, const std::wstring& stop,
             const std::wstring& report, const std::string& last_section) {
  const std::string section = Ansi(L"[エディタ]");
  const std::string key = Ansi(L"\n保存=");
  int saves = 0, lost = 0, wiped = 0, refused = 0;
  std::string text;
  unsigned random = GetCurrentProcessId();
  while (!Exists(stop)) {
    if (!ReadAll(path, text)) {
      ++refused;
      Sleep(1);
      continue;
    }
    if (text.find(last_section) == std::string::npos) ++wiped;
    const std::size_t at = text.find(key);
    std::size_t digits = at == std::string::npos ? at : at + key.size();
    std::size_t end = digits;
    while (end != std::string::npos && end < text.size() && text[end] >= '0' && text[end] <= '9')
      ++end;
    const std::string found =
        digits == std::string::npos ? std::string() : text.substr(digits, end - digits);
    if (saves > 0 && found != std::to_string(saves)) ++lost;
    const std::string next = std::to_string(saves + 1);
    std::string saved = text;
    if (digits != std::string::npos) {
      saved.replace(digits, end - digits, next);
    } else {
      if (!saved.empty() && saved.back() != '\n') saved += "\r\n";
      saved += section + "\r\n" + key.substr(1) + next + "\r\n";
    }
    bool done = false;
    if (in_place) {
      const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        done = WriteAll(file, saved);
        CloseHandle(file);
        if (!done) return 1;
      }
    } else {
      const std::wstring temp = path + L".editor~";
      const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return 1;
      const bool written = WriteAll(file, saved);
      CloseHandle(file);
      if (!written) return 1;
      done = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    }
    if (!done) {
      ++refused;
      Sleep(1);
      continue;
    }
    ++saves;
    random = random * 1103515245u + 12345u;
    Sleep((random >> 16) % 3);
  }
  const std::string json =
      "{\"saves\": " + std::to_string(saves) + ", \"lost\": " + std::to_string(lost) +
      ", \"wiped\": " + std::to_string(wiped) + ", \"refused\": " + std::to_string(refused) + "}";
  const HANDLE out = CreateFileW(report.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  const bool written = WriteAll(out, json);
  CloseHandle(out);
  return written ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (EndsWithNoCase(OwnPath(), L"\\explorer.exe")) return RecordOpen(argc, argv);
  if (argc < 2) return 1;
  const std::wstring command = argv[1];
  if (command == L"drop") return Drop(std::vector<std::wstring>(argv + 2, argv + argc));
  if (command == L"tooltips") return TooltipTexts();
  if (command == L"save-loop" && argc == 7)
    return SaveLoop(argv[2], std::wstring(argv[3]) == L"in-place", argv[4], argv[5], Ansi(argv[6]));
  if (command == L"foreground") return ForegroundTitle();
  const HWND window = FindWindowW(kMainWindowClass, nullptr);
  if (window == nullptr) return 2;
  if (command == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == L"forget-icon") {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = window;
    icon.uID = 1;
    return Shell_NotifyIconW(NIM_DELETE, &icon) ? 0 : 1;
  }
  if (command == L"taskbar-created") {
    const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message != 0 && SendNotifyMessageW(HWND_BROADCAST, message, 0, 0) ? 0 : 1;
  }
  if (command == L"endsession") {
    for (HWND each = nullptr;
         (each = FindWindowExW(nullptr, each, kMainWindowClass, nullptr)) != nullptr;) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(each, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                          &answer);
      SendMessageTimeoutW(each, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
    }
    return 0;
  }
  return 1;
}
