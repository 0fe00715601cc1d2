// What the about window paints: its persistent drawing under the lightweight controls, the
// link's colours, the banners, the icon and the divider; and the whole window driven by its
// logic. KOROPON_SCREENSHOT_DIR, when set, receives the painted client areas as .bmp files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "about/about_layout.h"
#include "about/about_texts.h"
#include "about/about_window.h"
#include "platform/win32/win32_about_window.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_surface.h"
#include "settings/settings_store.h"

namespace koropon {
namespace {

using namespace about_layout;

// The client area as painted, in a 32-bit top-down DIB.
class Capture {
 public:
  explicit Capture(Win32AboutWindow& window) {
    RECT client;
    GetClientRect(window.Handle(), &client);
    width_ = client.right;
    height_ = client.bottom;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = MakeTopDownBitmap(dc_, width_, height_, &bits_);
    old_ = SelectObject(dc_, bitmap_);
    window.PaintClient(dc_);
    GdiFlush();
  }
  ~Capture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // CLR_INVALID where nothing was captured (no window, no bitmap) or outside the picture, so a
  // failed capture fails the comparisons instead of reading through a null pointer.
  COLORREF At(int x, int y) const {
    if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    const auto* p = static_cast<const std::uint8_t*>(bits_) +
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x)) *
                        4;
    return RGB(p[2], p[1], p[0]);
  }
  int Count(const PixelRect& area, COLORREF colour, int dpi) const {
    int n = 0;
    for (int y = MulDiv(area.top, dpi, 96); y < MulDiv(area.top + area.height, dpi, 96); ++y)
      for (int x = MulDiv(area.left, dpi, 96); x < MulDiv(area.left + area.width, dpi, 96); ++x)
        if (x >= 0 && y >= 0 && x < width_ && y < height_ && At(x, y) == colour) ++n;
    return n;
  }
  // As a 24-bit bitmap: the fourth byte of the image is no alpha, whatever viewers think.
  void Save(const char* name) const {
    const char* dir = std::getenv("KOROPON_SCREENSHOT_DIR");
    if (dir == nullptr) return;
    const std::string path = std::string(dir) + "\\" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    const int stride = (width_ * 3 + 3) / 4 * 4;
    BITMAPFILEHEADER head{};
    BITMAPINFOHEADER info{};
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof(head) + sizeof(info);
    head.bfSize = head.bfOffBits + static_cast<DWORD>(stride * height_);
    info.biSize = sizeof(info);
    info.biWidth = width_;
    info.biHeight = -height_;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::fwrite(&head, sizeof(head), 1, file);
    std::fwrite(&info, sizeof(info), 1, file);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        const COLORREF c = At(x, y);
        row[static_cast<std::size_t>(x) * 3] = GetBValue(c);
        row[static_cast<std::size_t>(x) * 3 + 1] = GetGValue(c);
        row[static_cast<std::size_t>(x) * 3 + 2] = GetRValue(c);
      }
      std::fwrite(row.data(), row.size(), 1, file);
    }
    std::fclose(file);
  }

 private:
  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

class NoEvents : public AboutEvents {
 public:
  void OnSelectorChanged(std::int16_t) override {}
  void OnMouseOverLink() override {}
  void OnMouseOverWindow() override {}
  void OnLinkClicked() override {}
  void OnReloadClicked() override {}
  void OnCloseClicked() override {}
};

struct AboutPaintTest : ::testing::Test {
  AboutPaintTest() : window(GetModuleHandleW(nullptr), LoadIconW(nullptr, IDI_APPLICATION)) {
    content = DesignContent();
    content.release_text = ReleaseText(1, 0, 0);
    content.count_text = u"5回目の起動です";
    content.icon = AboutIcon::MainWindow;
    window.Create(content, events);
    window.Render(content);
  }
  // A window that failed to open leaves nothing to draw on: the test stops here.
  void SetUp() override { ASSERT_NE(window.Handle(), nullptr) << "the about window opens"; }
  ~AboutPaintTest() override { window.Destroy(); }
  int Dpi() const { return static_cast<int>(window.Dpi()); }

  NoEvents events;
  Win32AboutWindow window;
  AboutContent content;
};

TEST_F(AboutPaintTest, LinkColoursInEachLook) {
  struct Row {
    LinkLook look;
    COLORREF text, back;
  };
  const Row rows[] = {{LinkLook::Hover, RGB(255, 0, 255), RGB(255, 248, 224)},
                      {LinkLook::Rest, RGB(0, 0, 255), GetSysColor(COLOR_BTNFACE)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.look == LinkLook::Hover ? "hover" : "rest");
    content.link_look = row.look;
    window.Render(content);
    const Capture shot(window);
    shot.Save(row.look == LinkLook::Hover ? "about-link-hover.bmp" : "about-link-rest.bmp");
    const PixelRect link = window.LinkRect();
    const int area = link.width * link.height;
    EXPECT_GT(shot.Count(link, row.back, Dpi()), area / 2) << "the background";
    EXPECT_GT(shot.Count(link, row.text, Dpi()), 20) << "the text, underlined";
  }
}

TEST_F(AboutPaintTest, BannerShowsThePictureOfTheContent) {
  struct Row {
    BannerPicture picture;
    int resource;
  };
  const Row rows[] = {{BannerPicture::SiteSecond, KOROPON_BITMAP_BANNER_SITE2},
                      {BannerPicture::Site, KOROPON_BITMAP_BANNER_SITE},
                      {BannerPicture::Music, KOROPON_BITMAP_BANNER_MUSIC}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "banner " << static_cast<int>(row.picture));
    content.banner = row.picture;
    window.Render(content);
    const Capture shot(window);
    HBITMAP expected = static_cast<HBITMAP>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(row.resource), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(expected, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, expected);
    int same = 0;
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 88; ++x)
        same += shot.At(kBanner.left + x, kBanner.top + y) == GetPixel(dc, x, y) ? 1 : 0;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(expected);
    if (Dpi() == 96) {
      EXPECT_EQ(same, 88 * 31);
    } else {
      EXPECT_GT(same, 0);
    }
  }
}

TEST_F(AboutPaintTest, IconDividerAndTheDrawingUnderneath) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  {
    content.icon = AboutIcon::None;
    window.Render(content);
    const Capture shot(window);
    EXPECT_EQ(shot.Count(kIcon, face, Dpi()), 44 * 44 * Dpi() / 96 * Dpi() / 96)
        << "no picture before the load step";
  }
  content.icon = AboutIcon::MainWindow;
  window.Render(content);
  // Drawn before the window is shown, and still there after repaints.
  Surface& drawing = window.Drawing();
  drawing.SetForeColor({10, 20, 30});
  drawing.SetDrawMode(DrawMode::CopyPen);
  drawing.DrawLine(100, 20, 200, 20);
  window.Show();
  RedrawWindow(window.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const Capture shot(window);
  shot.Save("about-window.bmp");
  EXPECT_EQ(shot.At(MulDiv(150, Dpi(), 96), MulDiv(20, Dpi(), 96)), RGB(10, 20, 30));
  EXPECT_LT(shot.Count(kIcon, face, Dpi()), 44 * 44 * 3 / 4) << "the icon, stretched";
  // The etched divider: the dark line over the light one.
  EXPECT_EQ(shot.At(MulDiv(200, Dpi(), 96), MulDiv(144, Dpi(), 96)), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(shot.At(MulDiv(200, Dpi(), 96), MulDiv(145, Dpi(), 96)), GetSysColor(COLOR_WINDOW));
  // Right-aligned labels end near their right edge: the count's last pixels lie right of
  // the middle of its label.
  int rightmost = -1;
  const PixelRect count = kCountLabel.rect;
  for (int x = 0; x < count.width; ++x)
    for (int y = 0; y < count.height; ++y)
      if (shot.At(count.left + x, count.top + y) != face) rightmost = std::max(rightmost, x);
  EXPECT_GT(rightmost, count.width - 6);
}

TEST_F(AboutPaintTest, PaintingForAControlLeavesItsDcAsItWas) {
  // Themed buttons ask for their parent's background with WM_PRINTCLIENT on their own DC and
  // then draw their caption with it: the paint must not leave its text settings behind.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP image = CreateCompatibleBitmap(screen, 406, 203);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, image);
  SetTextAlign(dc, TA_TOP | TA_LEFT);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkMode(dc, OPAQUE);
  HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
  SendMessageW(window.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EXPECT_EQ(GetTextAlign(dc), static_cast<UINT>(TA_TOP | TA_LEFT));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  SelectObject(dc, old);
  DeleteObject(image);
  DeleteDC(dc);
}

// The whole window driven by its logic, the way the program uses it.
class NoShell : public Shell {
 public:
  bool Execute(ShellVerb, const std::u16string& target) override {
    opened.push_back(target);
    return true;
  }
  void OpenShellFolder(ShellFolder) override {}
  std::vector<std::u16string> opened;
};

class NoPump : public EventPump {
 public:
  std::uint32_t NowMilliseconds() override { return GetTickCount(); }
  void WaitForEvents(std::uint32_t) override {}
  void ProcessPending() override {}
  void Wake() override {}
};

class MemoryProfile : public Profile {
 public:
  std::u16string ReadString(const std::u16string&, const std::u16string&,
                            const std::u16string&) override {
    return count;
  }
  bool WriteString(const std::u16string&, const std::u16string&, const std::u16string&,
                   const std::u16string&) override {
    return false;
  }
  std::u16string count = u"7";
};

TEST(AboutWindowOnWin32, OpensDrawsAndClosesWithEsc) {
  MemoryProfile profile;
  SettingsStore store(profile, {u"C:\\Program", u"ころぽんナビ", u'\\'});
  Win32AboutWindow view(GetModuleHandleW(nullptr), LoadIconW(nullptr, IDI_APPLICATION));
  NoPump pump;
  NoShell shell, detached;
  int closed = 0;
  AboutWindow about(ProgramAboutSetup(u"ころぽんナビ"), store, {view, pump, shell, detached},
                    {[] { return true; }, [&closed] { ++closed; }});
  about.ShowAbout();
  ASSERT_TRUE(about.AboutOpen());
  HWND handle = FindWindowW(L"KoroponAbout", L"ばーじょん");
  ASSERT_EQ(handle, view.Handle());
  EXPECT_TRUE(IsWindowVisible(handle));
  {
    const Capture shot(view);
    shot.Save("about-opened.bmp");
    // The title's colours lie in the cells of its first row.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    int drawn = 0;
    for (int x = 45; x < 285; ++x)
      for (int y = 0; y < 30; ++y) drawn += shot.At(x, y) != face ? 1 : 0;
    EXPECT_GT(drawn, 500);
  }
  about.ShowAbout();
  EXPECT_EQ(FindWindowW(L"KoroponAbout", L"ばーじょん"), handle) << "still the one window";

  // Esc reaches the window through its dialog keys and closes it.
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (view.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EXPECT_FALSE(about.AboutOpen());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(FindWindowW(L"KoroponAbout", nullptr), nullptr);
}

}  // namespace
}  // namespace koropon
