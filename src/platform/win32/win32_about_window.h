#pragma once
// The about window ばーじょん in the Windows build: a popup window with a dialog frame and
// no caption, not in the taskbar and without owner. The buttons and the selector are
// controls of their own; the labels, pictures and the divider are painted by the window
// over its persistent drawing, as lightweight controls.
#include <memory>
#include <string>

#include "about/about_layout.h"
#include "platform/win32/win32_about_paint.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_surface.h"
#include "ports/about_view.h"

namespace koropon {

class Win32AboutWindow final : public AboutView {
 public:
  static constexpr wchar_t kClassName[] = L"KoroponAbout";
  // Control ids; 決定 is IDOK so that Enter without another default closes the window.
  static constexpr int kCloseId = IDOK;
  static constexpr int kReloadId = 1001;
  static constexpr int kSelectorId = 1002;

  // `main_icon` is the main window's icon (it stays the main window's); the program's own
  // icon, banners and link pointer come from the resources of `instance`.
  Win32AboutWindow(HINSTANCE instance, HICON main_icon);
  // The main window's icon, when it loads after this object is made (before any window).
  void SetMainIcon(HICON main_icon) { main_icon_ = main_icon; }
  ~Win32AboutWindow() override;
  Win32AboutWindow(const Win32AboutWindow&) = delete;
  Win32AboutWindow& operator=(const Win32AboutWindow&) = delete;

  bool Create(const AboutContent& design, AboutEvents& events) override;
  void Render(const AboutContent& content) override;
  Surface& Drawing() override;
  void Show() override;
  void Destroy() override;
  // The window went without being closed (under Wine, with the desktop when the shell
  // ended): it counts as closed.
  void DropIfLost();

  // The window, when it gave the keyboard away to this program's hidden window or to the
  // shell (a click on the tray icon) and has not had it since: the menu gives it back.
  HWND KeyboardLent() const { return keyboard_lent_ ? window_ : nullptr; }

  // For the message loop, before TranslateMessage: Tab, Enter and Esc of the window, through
  // IsDialogMessageW. True when the message was handled.
  bool PreTranslate(MSG& message);

  HWND Handle() const { return window_; }
  HWND Control(int id) const { return window_ ? GetDlgItem(window_, id) : nullptr; }
  UINT Dpi() const { return dpi_; }
  // The link label's rectangle at 96 DPI, sized to its text.
  PixelRect LinkRect() const { return measured_.link; }
  // Paints the client area into `dc` as WM_PAINT does (also for WM_PRINTCLIENT).
  void PaintClient(HDC dc);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(int id, int code);
  void OnScroll(int request);
  void OnMouseMove(int x, int y);
  void OnDpiChanged(UINT dpi, const RECT* suggested);
  void PlaceWindow();
  void PlaceControls();
  void Measure();
  void SetDefaultButton(int id);
  RECT Device(const PixelRect& rect) const;
  int Device(int logical) const;
  POINT Logical(int x, int y) const;
  void FreeResources();

  HINSTANCE instance_;
  HICON main_icon_;
  HWND window_ = nullptr;
  AboutEvents* events_ = nullptr;
  AboutContent content_;
  UINT dpi_ = 96;
  std::unique_ptr<Win32Surface> surface_;
  std::unique_ptr<AboutFonts> fonts_;
  HICON own_icon_ = nullptr;  // the program's icon at the icon's size, once loaded
  HBITMAP banners_[3] = {};   // by BannerPicture
  HCURSOR link_cursor_ = nullptr;
  MeasuredLabels measured_{};
  std::int16_t position_ = 0;  // the selector's last reported position
  int default_id_ = kCloseId;
  HWND last_focus_ = nullptr;
  bool keyboard_lent_ = false;
  bool link_pressed_ = false;
};

}  // namespace koropon
