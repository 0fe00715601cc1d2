// The reference for the Windows build's start-up and memory: the smallest Win32 program
// that puts an icon in the notification area (a hidden window, an icon drawn in memory,
// Shell_NotifyIconW) and runs its message loop. Built with the program's own flags.
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace {

constexpr UINT kTrayMessage = WM_APP + 1;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

// A yellow square of the small icon size.
HICON YellowIcon() {
  const int side = GetSystemMetrics(SM_CXSMICON);
  static BYTE colour[256 * 256 * 4];
  static BYTE mask[256 * 256 / 8];
  for (int i = 0; i < side * side; ++i) {
    colour[i * 4 + 0] = 0x00;  // blue
    colour[i * 4 + 1] = 0xFF;  // green
    colour[i * 4 + 2] = 0xFF;  // red
    colour[i * 4 + 3] = 0xFF;
  }
  return CreateIcon(GetModuleHandleW(nullptr), side, side, 1, 32, mask, colour);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"MinimalTray";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, L"MinimalTray", L"minimal", WS_OVERLAPPED, 0, 0, 0, 0,
                                      nullptr, nullptr, instance, nullptr);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = YellowIcon();
  lstrcpyW(data.szTip, L"minimal");
  Shell_NotifyIconW(NIM_ADD, &data);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  Shell_NotifyIconW(NIM_DELETE, &data);
  return 0;
}
