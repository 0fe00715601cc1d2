#include "platform/win32/win32_about_window.h"

#include <algorithm>
#include <cmath>

#include "about/about_texts.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_shell_watch.h"
#include "platform/win32/win32_text.h"

namespace koropon {
namespace {

using namespace about_layout;

// Without WS_VISIBLE the window stays hidden until Show. WS_CLIPCHILDREN keeps the full-client
// copy in WM_PAINT from drawing over the child controls.
constexpr DWORD kStyle = WS_POPUP | WS_DLGFRAME | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;  // no taskbar button

// The window that takes the activation from the about window is this program's own or the
// shell's that hosts the tray: the user went to the tray icon. When the system does not name
// it, it is the foreground window by then, or none yet.
bool GoesToTrayOrProgram(HWND activated) {
  const HWND to = activated != nullptr ? activated : GetForegroundWindow();
  // No window at all yet: under load the shell's window takes the foreground a moment
  // later, and no other program has it.
  if (to == nullptr) return true;
  DWORD process = 0;
  GetWindowThreadProcessId(to, &process);
  return process == GetCurrentProcessId() || OfTrayHost(to);
}

// Functions of newer Windows versions, looked up once so that the program still starts on
// systems without them.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  // A missing function or an answer of 0 leads on to the screen's DPI, and then to 96, so the
  // result is never 0.
  if (get_dpi != nullptr) {
    const UINT dpi = get_dpi(window);
    if (dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// Grows a client rectangle to the window rectangle around it. With a 3 pixel frame, {0, 0, 100,
// 50} becomes {-3, -3, 103, 53}; PlaceWindow relies on the negative left and top.
void AdjustForDpi(RECT& rect, UINT dpi) {
  using AdjustFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = reinterpret_cast<AdjustFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (adjust != nullptr && adjust(&rect, kStyle, FALSE, kExStyle, dpi)) return;
  AdjustWindowRectEx(&rect, kStyle, FALSE, kExStyle);
}

std::unique_ptr<Win32Surface> MakeSurface(UINT dpi) {
  return std::make_unique<Win32Surface>(kClientWidth, kClientHeight, dpi, AboutDefaultFace(),
                                        kDrawWidth, GetSysColor(COLOR_BTNFACE));
}

}  // namespace

// The window class, the pointer and the drawing surface are made when first needed: the
// program is made at start, the about window seldom.
Win32AboutWindow::Win32AboutWindow(HINSTANCE instance, HICON main_icon)
    : instance_(instance), main_icon_(main_icon) {}

Win32AboutWindow::~Win32AboutWindow() { Destroy(); }

// Gives callers a surface to draw on even before Create, at 96 DPI. Create puts a new surface in
// its place, so a reference must not be kept across that call.
Surface& Win32AboutWindow::Drawing() {
  if (surface_ == nullptr) surface_ = MakeSurface(96);
  return *surface_;
}

// Uses the same rounding as the painting code, so child controls and painted parts line up: 10
// units at 144 DPI are 15 pixels.
int Win32AboutWindow::Device(int logical) const {
  return static_cast<int>(std::lround(logical * static_cast<double>(dpi_) / 96.0));
}

RECT Win32AboutWindow::Device(const PixelRect& rect) const {
  return {Device(rect.left), Device(rect.top), Device(rect.left + rect.width),
          Device(rect.top + rect.height)};
}

// Rounds down, also below zero, so a point just outside the left edge stays outside: at 144 DPI, x
// = -1 gives -0.67 and then -1, where truncation would give 0.
POINT Win32AboutWindow::Logical(int x, int y) const {
  const double scale = 96.0 / static_cast<double>(dpi_);
  return {static_cast<LONG>(std::floor(x * scale)), static_cast<LONG>(std::floor(y * scale))};
}

bool Win32AboutWindow::Create(const AboutContent& design, AboutEvents& events) {
  Destroy();
  events_ = &events;
  content_ = design;
  position_ = design.selector;
  default_id_ = kCloseId;
  last_focus_ = nullptr;
  keyboard_lent_ = false;
  link_pressed_ = false;

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = Procedure;
  window_class.hInstance = instance_;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // fails harmlessly once the class is there

  // No owner: the window stays when the main window goes.
  window_ =
      CreateWindowExW(kExStyle, kClassName, Wide(kAboutWindowName), kStyle, kDesignLeft, kDesignTop,
                      kClientWidth, kClientHeight, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) {
    events_ = nullptr;
    return false;
  }
  dpi_ = WindowDpi(window_);
  PlaceWindow();

  surface_ = MakeSurface(dpi_);
  surface_->OnChanged([this] {
    if (window_ != nullptr) InvalidateRect(window_, nullptr, FALSE);
  });
  fonts_ = std::make_unique<AboutFonts>(dpi_);
  for (BannerPicture picture :
       {BannerPicture::Site, BannerPicture::Music, BannerPicture::SiteSecond}) {
    const int id = picture == BannerPicture::Site    ? KOROPON_BITMAP_BANNER_SITE
                   : picture == BannerPicture::Music ? KOROPON_BITMAP_BANNER_MUSIC
                                                     : KOROPON_BITMAP_BANNER_SITE2;
    banners_[static_cast<int>(picture)] = static_cast<HBITMAP>(
        LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  link_cursor_ = static_cast<HCURSOR>(LoadImageW(instance_, MAKEINTRESOURCEW(KOROPON_CURSOR_LINK),
                                                 IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));

  // Created in the tab order: 決定, アドレスバー, リロード.
  const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  CreateWindowExW(0, L"BUTTON", Wide(kCloseCaption), child | BS_DEFPUSHBUTTON | BS_NOTIFY, 0, 0, 0,
                  0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseId)), instance_,
                  nullptr);
  // The selector's window text is its name; a scroll bar shows no text.
  CreateWindowExW(0, L"SCROLLBAR", Wide(kSelectorName), child | SBS_HORZ, 0, 0, 0, 0, window_,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSelectorId)), instance_, nullptr);
  CreateWindowExW(0, L"BUTTON", Wide(kReloadCaption), child | BS_PUSHBUTTON | BS_NOTIFY, 0, 0, 0, 0,
                  window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kReloadId)), instance_,
                  nullptr);
  SCROLLINFO range{};
  range.cbSize = sizeof(range);
  range.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  range.nMin = kSelectorMin;
  range.nMax = kSelectorMax;
  range.nPage = 0;
  range.nPos = position_;
  SetScrollInfo(Control(kSelectorId), SB_CTL, &range, FALSE);
  PlaceControls();
  Measure();
  last_focus_ = Control(kCloseId);
  return true;
}

// Adding the frame's negative left and top moves the window out by its border, so the client area
// lands on the design position. A design left of 100 at 144 DPI with a 4 pixel frame puts the
// window at 150 - 4 = 146 and its client area at 150.
void Win32AboutWindow::PlaceWindow() {
  RECT frame{0, 0, Device(kClientWidth), Device(kClientHeight)};
  AdjustForDpi(frame, dpi_);
  // The client area's design position, in pixels at this DPI.
  SetWindowPos(window_, nullptr, Device(kDesignLeft) + frame.left, Device(kDesignTop) + frame.top,
               frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32AboutWindow::PlaceControls() {
  const struct {
    int id;
    PixelRect rect;
  } controls[] = {{kCloseId, kCloseButton}, {kSelectorId, kSelector}, {kReloadId, kReloadButton}};
  for (const auto& control : controls) {
    const RECT r = Device(control.rect);
    HWND handle = Control(control.id);
    SetWindowPos(handle, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The buttons keep using the font handle they were given, so this has to be sent again
    // whenever fonts_ is replaced.
    SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->Standard()), TRUE);
  }
}

void Win32AboutWindow::Measure() {
  fonts_->FitTexts(content_);
  HDC dc = GetDC(window_);
  measured_ = MeasureAboutLabels(dc, dpi_, *fonts_, content_);
  ReleaseDC(window_, dc);
}

void Win32AboutWindow::PaintClient(HDC dc) {
  AboutPaint paint;
  paint.dpi = dpi_;
  paint.fonts = fonts_.get();
  paint.content = &content_;
  paint.measured = &measured_;
  // A choice other than these two gives null, and no icon is drawn.
  paint.icon = content_.icon == AboutIcon::MainWindow         ? main_icon_
               : content_.icon == AboutIcon::ProgramResources ? own_icon_
                                                              : nullptr;
  paint.banner = banners_[static_cast<int>(content_.banner)];
  PaintAbout(dc, *surface_, paint);
}

void Win32AboutWindow::Render(const AboutContent& content) {
  if (window_ == nullptr) return;
  // Compared before content_ is overwritten, as afterwards both would be equal.
  const bool changed = !(content == content_);
  content_ = content;
  // Checked apart from the other content because OnScroll may already have moved position_.
  // SetScrollPos sends no WM_HSCROLL, so this does not come back as a selector change.
  if (content.selector != position_) {
    position_ = content.selector;
    SetScrollPos(Control(kSelectorId), SB_CTL, position_, TRUE);
  }
  if (!changed) return;  // set again on every pointer move: no need to repaint then
  // Loaded on first use at the pixel size for the current DPI, then kept until the DPI changes or
  // the window is destroyed.
  if (content.icon == AboutIcon::ProgramResources && own_icon_ == nullptr) {
    own_icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(KOROPON_ICON_TRAY_NORMAL),
                                              IMAGE_ICON, Device(kIcon.width), Device(kIcon.height),
                                              LR_DEFAULTCOLOR));
  }
  Measure();
  InvalidateRect(window_, nullptr, FALSE);
}

void Win32AboutWindow::Show() {
  if (window_ == nullptr) return;
  ShowWindow(window_, SW_SHOWNORMAL);
  // Opened from the tray menu, whose window was in the foreground until now.
  SetForegroundWindow(window_);
  // Returns to the control that last had the focus, or to the close button if there is none.
  SetFocus(last_focus_ != nullptr ? last_focus_ : Control(kCloseId));
}

void Win32AboutWindow::DropIfLost() {
  if (window_ == nullptr || IsWindow(window_)) return;
  window_ = nullptr;
  if (events_ != nullptr) events_->OnCloseClicked();
}

// DestroyWindow finishes before it returns, so the fonts and bitmaps go only when no window can
// paint with them. A second call does nothing, since each handle is cleared. The surface is kept.
void Win32AboutWindow::Destroy() {
  if (window_ != nullptr) DestroyWindow(window_);  // WM_NCDESTROY forgets the handle
  window_ = nullptr;
  events_ = nullptr;
  FreeResources();
}

// main_icon_ is left alone because it is handed in from outside; the icon loaded here, own_icon_,
// is destroyed.
void Win32AboutWindow::FreeResources() {
  fonts_.reset();
  for (HBITMAP& banner : banners_) {
    if (banner != nullptr) DeleteObject(banner);
    banner = nullptr;
  }
  if (own_icon_ != nullptr) DestroyIcon(own_icon_);
  own_icon_ = nullptr;
  if (link_cursor_ != nullptr) DestroyCursor(link_cursor_);
  link_cursor_ = nullptr;
}

// True means the message has been dealt with and must not be dispatched again. Messages for other
// windows are refused, so their keys are not treated as dialog keys.
bool Win32AboutWindow::PreTranslate(MSG& message) {
  if (window_ == nullptr) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  return IsDialogMessageW(window_, &message) != FALSE;
}

void Win32AboutWindow::SetDefaultButton(int id) {
  // The focused push button is the one Enter presses; elsewhere it is 決定.
  default_id_ = id;
  for (int button : {kCloseId, kReloadId}) {
    // BS_NOTIFY goes along with the new style so that the button keeps sending the focus
    // notifications that lead here.
    const LONG_PTR style = (button == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | BS_NOTIFY;
    SendMessageW(Control(button), BM_SETSTYLE, static_cast<WPARAM>(style), TRUE);
  }
}

void Win32AboutWindow::OnCommand(int id, int code) {
  if (events_ == nullptr) return;
  if (id == kReloadId && code == BN_SETFOCUS) return SetDefaultButton(kReloadId);
  if (id == kReloadId && code == BN_KILLFOCUS) return SetDefaultButton(kCloseId);
  if (code != BN_CLICKED) return;
  // IDCANCEL has no button of its own here: IsDialogMessageW sends it when Esc is pressed.
  if (id == kCloseId || id == IDCANCEL) {
    events_->OnCloseClicked();  // destroys this window
  } else if (id == kReloadId) {
    events_->OnReloadClicked();
  }
}

void Win32AboutWindow::OnScroll(int request) {
  HWND bar = Control(kSelectorId);
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // Reads the drag position from the bar because it is a full 32-bit value there, while WM_HSCROLL
  // carries only 16 bits.
  info.fMask = SIF_ALL;
  GetScrollInfo(bar, SB_CTL, &info);
  int position = position_;
  switch (request) {
    case SB_LINELEFT:
    case SB_PAGELEFT:  // small and large steps are both 1
      position -= 1;
      break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
      position += 1;
      break;
    case SB_LEFT:
      position = kSelectorMin;
      break;
    case SB_RIGHT:
      position = kSelectorMax;
      break;
    case SB_THUMBTRACK:
      // The thumb follows the drag; the change comes when it is let go.
      SetScrollPos(bar, SB_CTL, info.nTrackPos, TRUE);
      return;
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    default:
      return;
  }
  // A step past either end is cut back to the limit. At kSelectorMax a step right gives
  // kSelectorMax again, so no change is reported.
  position = std::max<int>(kSelectorMin, std::min<int>(kSelectorMax, position));
  // Set before the equality test so that a thumb dragged away and back still ends exactly on the
  // position.
  SetScrollPos(bar, SB_CTL, position, TRUE);
  if (position == position_) return;
  // Stored before the event, so a Render called from the handler with this same selector leaves
  // the bar alone.
  position_ = static_cast<std::int16_t>(position);
  if (events_ != nullptr) events_->OnSelectorChanged(position_);
}

// Reports on every move whether the pointer is over the link or the rest of the window, which lets
// the receiver change the link's look. Points that belong to a control are not reported.
void Win32AboutWindow::OnMouseMove(int x, int y) {
  if (events_ == nullptr) return;
  const POINT at = Logical(x, y);
  switch (MouseTargetAt(at.x, at.y, measured_)) {
    case MouseTarget::Link:
      events_->OnMouseOverLink();
      break;
    case MouseTarget::Surface:
      events_->OnMouseOverWindow();
      break;
    case MouseTarget::Control:
      break;
  }
}

// dpi_ is set first because Device and the new fonts depend on it. The controls follow the fonts,
// since they must be given the new handle, and measuring comes after both the fonts and the DPI
// have changed.
void Win32AboutWindow::OnDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  if (suggested != nullptr) {
    SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  fonts_ = std::make_unique<AboutFonts>(dpi_);
  surface_->SetDpi(dpi_);
  // The old icon has the old DPI's pixel size. It is loaded again at once if shown, otherwise left
  // null for Render to load when needed.
  if (own_icon_ != nullptr) DestroyIcon(own_icon_);
  own_icon_ = nullptr;
  if (content_.icon == AboutIcon::ProgramResources) {
    own_icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(KOROPON_ICON_TRAY_NORMAL),
                                              IMAGE_ICON, Device(kIcon.width), Device(kIcon.height),
                                              LR_DEFAULTCOLOR));
  }
  PlaceControls();
  Measure();
  InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK Win32AboutWindow::Procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
  // The object's pointer arrives with this message and is tied to the handle here, so messages
  // sent while CreateWindowExW is still running already reach OnMessage. Those that come before it
  // find no object and get the default handling.
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32AboutWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32AboutWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ != window)
    return DefWindowProcW(window, message, wparam, lparam);
  // The last message a window receives: clearing both links keeps window_ from naming a dead
  // handle, whoever destroyed the window.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  return self->OnMessage(message, wparam, lparam);
}

LRESULT Win32AboutWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND window = window_;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC screen = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // Composed off screen, so that a repaint never shows the labels missing for a moment.
      HDC dc = CreateCompatibleDC(screen);
      HBITMAP image = CreateCompatibleBitmap(screen, client.right, client.bottom);
      HGDIOBJ old = SelectObject(dc, image);
      PaintClient(dc);
      BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
      SelectObject(dc, old);
      DeleteObject(image);
      DeleteDC(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintClient(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      return 0;
    case WM_LBUTTONDOWN: {
      const POINT at =
          Logical(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      link_pressed_ = measured_.link.Contains(at.x, at.y);
      if (link_pressed_) SetCapture(window);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!link_pressed_) return 0;
      link_pressed_ = false;
      ReleaseCapture();
      const POINT at =
          Logical(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      // A click is a press and a release on the link.
      if (measured_.link.Contains(at.x, at.y) && events_ != nullptr) events_->OnLinkClicked();
      return 0;
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wparam) == window && LOWORD(lparam) == HTCLIENT &&
          link_cursor_ != nullptr) {
        POINT at;
        GetCursorPos(&at);
        ScreenToClient(window, &at);
        const POINT logical = Logical(at.x, at.y);
        if (measured_.link.Contains(logical.x, logical.y)) {
          SetCursor(link_cursor_);
          return TRUE;
        }
      }
      break;
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam));
      return 0;
    case DM_GETDEFID:
      return MAKELRESULT(default_id_, DC_HASDEFID);
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lparam) == Control(kSelectorId)) OnScroll(LOWORD(wparam));
      return 0;
    case WM_ACTIVATE:
      // Keep the focused control across a switch to another window, as a dialog does.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) last_focus_ = focus;
        keyboard_lent_ = GoesToTrayOrProgram(reinterpret_cast<HWND>(lparam));
      } else {
        keyboard_lent_ = false;
        if (last_focus_ != nullptr) SetFocus(last_focus_);
      }
      return 0;
    case WM_CLOSE:
      if (events_ != nullptr) events_->OnCloseClicked();
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_SYSCOLORCHANGE:
      surface_->SetBackground(GetSysColor(COLOR_BTNFACE));
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace koropon
