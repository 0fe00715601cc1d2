// What the end-to-end tests ask of Windows itself, run under Wine beside the program:
//   close           posts WM_CLOSE to the program's hidden main window
//   endsession      sends WM_QUERYENDSESSION and WM_ENDSESSION to every main window of the
//                   program (a running one, a second start showing its refusal), as a
//                   logoff does
//   drop <path>...  puts the files on the clipboard as CF_HDROP only, as a file manager's
//                   copy does
// Exit status 0 on success, 2 when the window is not there, 1 on any other failure.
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 1;
  const std::wstring command = argv[1];
  if (command == L"drop") return Drop(std::vector<std::wstring>(argv + 2, argv + argc));
  const HWND window = FindWindowW(kMainWindowClass, nullptr);
  if (window == nullptr) return 2;
  if (command == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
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
