// The about window in the Linux build: a tool window with the layout of the design, its
// keys, pointer, selector and painting, on the offscreen platform. KOROPON_SCREENSHOT_DIR,
// when set, receives what the window shows as .png files.
#include "about/about_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <string>
#include <vector>

#include "about/about_layout.h"
#include "about/about_texts.h"
#include "about/recording_events.h"
#include "fakes/fake_profile.h"
#include "platform/qt/qt_about_window.h"
#include "platform/qt/qt_event_pump.h"
#include "settings/settings_store.h"

namespace koropon {
namespace {

using namespace about_layout;

using testing::RecordingEvents;

// A single solid colour stays the same when stretched, so the painting test can look for it at any
// point inside the icon.
QIcon TestIcon() {
  QPixmap picture(32, 32);
  picture.fill(QColor(200, 30, 30));
  return QIcon(picture);
}

// An unset or empty variable writes nothing. The result of saving is not checked, so a screenshot
// that can't be written fails no test.
void Save(const QImage& image, const char* name) {
  const QByteArray dir = qgetenv("KOROPON_SCREENSHOT_DIR");
  if (!dir.isEmpty()) image.save(QString::fromLocal8Bit(dir) + "/" + name);
}

// Deferred deletions normally wait until control returns to the event loop. Sending them here
// removes a destroyed window at once, so that a later search by name can't find the old one.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The about window among the top-level windows, found by its name as a tool finds it.
QWidget* AboutWidget() {
  // Hidden windows count too, since most tests look at the window before showing it. The first
  // match is returned.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QString::fromUtf16(kAboutWindowName)) return widget;
  return nullptr;
}

// Searches again on each call, so a pointer isn't kept across Destroy and Create. Null means that
// the window or the control is missing, or that the control is of another type.
template <typename Control>
Control* Find(const char16_t* name) {
  QWidget* window = AboutWidget();
  return window == nullptr ? nullptr : window->findChild<Control*>(QString::fromUtf16(name));
}
QPushButton* CloseButton() { return Find<QPushButton>(kCloseButtonName); }
QPushButton* ReloadButton() { return Find<QPushButton>(kReloadButtonName); }
QScrollBar* Selector() { return Find<QScrollBar>(kSelectorName); }
// The link label's rectangle, sized to its text.
PixelRect LinkRect() {
  // The geometry is relative to the window, so it can be used for pointer positions and for pixels
  // of a grabbed image. A missing label gives an empty rectangle.
  const QWidget* link = Find<QWidget>(kLinkLabelName);
  if (link == nullptr) return {};
  const QRect r = link->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

// Creates and renders the window but leaves it hidden; tests that need focus or pointer input call
// Show themselves. The events object is declared before the window, so it is destroyed after it
// and outlives the reference given to Create.
struct QtAboutWindowTest : ::testing::Test {
  QtAboutWindowTest() : window(TestIcon(), TestIcon()) {
    design = DesignContent();
    design.release_text = ReleaseText(1, 0, 0);
    design.count_text = u"5回目の起動です";
    design.icon = AboutIcon::MainWindow;
    window.Create(design, events);
    window.Render(design);
  }
  ~QtAboutWindowTest() override {
    window.Destroy();
    // Without this the widget would still be among the top-level windows when the next test
    // searches by name.
    FlushDeletes();
  }
  // Grabbing paints the widget into an image even while it is hidden, so the colour and banner
  // tests need no Show.
  QImage Shot() { return AboutWidget()->grab().toImage(); }

  RecordingEvents events;
  QtAboutWindow window;
  AboutContent design;
};

TEST_F(QtAboutWindowTest, AToolWindowWithoutTitleBarOrParent) {
  QWidget* widget = AboutWidget();
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->objectName(), QStringLiteral("ばーじょん"));
  EXPECT_EQ(widget->windowTitle(), QStringLiteral("ばーじょん"));
  EXPECT_EQ(widget->parentWidget(), nullptr);
  EXPECT_TRUE(widget->isWindow());
  const Qt::WindowFlags flags = widget->windowFlags();
  // The window type is a value spread over several bits, which Tool shares with other types. It
  // has to be masked out and compared whole; testing single bits would also accept those others.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool) << "not in the taskbar";
  EXPECT_FALSE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(widget->isVisible()) << "hidden until shown";
  EXPECT_EQ(widget->size(), QSize(406, 203));
  EXPECT_EQ(widget->minimumSize(), widget->maximumSize()) << "not resizable";
  EXPECT_EQ(widget->geometry().topLeft(), QPoint(277, 223));
}

TEST_F(QtAboutWindowTest, ControlsAtTheirPlaces) {
  struct Row {
    QWidget* control;
    const char16_t* name;
    PixelRect rect;
  };
  // The names are written out instead of taken from the constants the finders use, so a changed
  // constant fails here.
  const Row rows[] = {
      {CloseButton(), u"決定", kCloseButton},
      {ReloadButton(), u"リロード", kReloadButton},
      {Selector(), u"アドレスバー", kSelector},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
    ASSERT_NE(row.control, nullptr);
    EXPECT_EQ(row.control->objectName(), QString::fromUtf16(row.name));
    EXPECT_EQ(row.control->geometry(),
              QRect(row.rect.left, row.rect.top, row.rect.width, row.rect.height));
  }
  EXPECT_EQ(CloseButton()->text(), QStringLiteral("とじる"));
  EXPECT_EQ(ReloadButton()->text(), QStringLiteral("Reload"));
  EXPECT_EQ(Selector()->minimum(), 0);
  EXPECT_EQ(Selector()->maximum(), 3);
  EXPECT_EQ(Selector()->value(), 0);
  EXPECT_EQ(Selector()->orientation(), Qt::Horizontal);
}

TEST_F(QtAboutWindowTest, TabOrderAndTheFocusOnOpening) {
  window.Show();
  QWidget* widget = AboutWidget();
  // Keyboard focus is only settled once the window is active, so the keys have to wait for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(widget));
  EXPECT_EQ(widget->focusWidget(), CloseButton());
  // Four entries for three tabs: the last one checks that the focus wraps from Reload back to the
  // close button.
  QWidget* order[] = {CloseButton(), Selector(), ReloadButton(), CloseButton()};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "tab " << i);
    // A wrong starting point would make the remaining steps meaningless, so it ends the test.
    ASSERT_EQ(widget->focusWidget(), order[i]);
    QTest::keyClick(widget->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(widget->focusWidget(), order[i + 1]);
  }
}

TEST_F(QtAboutWindowTest, EnterAndEscape) {
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(AboutWidget()));
  struct Row {
    const char* name;
    QWidget* focus;
    Qt::Key key;
    const char* call;
  };
  // Enter closes the window except on Reload, where it presses that button; Esc closes it from
  // each of the three controls. No close handler is set here, so the window stays for the next
  // row.
  const Row rows[] = {
      {"Enter on とじる", CloseButton(), Qt::Key_Return, "close"},
      {"keypad Enter on とじる", CloseButton(), Qt::Key_Enter, "close"},
      {"Esc on とじる", CloseButton(), Qt::Key_Escape, "close"},
      {"Enter on the selector", Selector(), Qt::Key_Return, "close"},
      {"Esc on the selector", Selector(), Qt::Key_Escape, "close"},
      {"Enter on Reload presses it", ReloadButton(), Qt::Key_Return, "reload"},
      {"Esc on Reload", ReloadButton(), Qt::Key_Escape, "close"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    events.calls.clear();
    row.focus->setFocus();
    QTest::keyClick(row.focus, row.key);
    // The whole list is compared, so a key that both pressed its button and closed the window
    // would fail.
    EXPECT_EQ(events.calls, std::vector<std::string>{row.call});
  }
  events.calls.clear();
  QTest::mouseClick(CloseButton(), Qt::LeftButton);
  QTest::mouseClick(ReloadButton(), Qt::LeftButton);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"close", "reload"}));
}

TEST_F(QtAboutWindowTest, PointerOverTheLinkAndTheWindow) {
  QWidget* widget = AboutWidget();
  const PixelRect link = LinkRect();
  EXPECT_EQ(link.left, kLinkLabel.rect.left);
  EXPECT_EQ(link.top, kLinkLabel.rect.top);
  EXPECT_GT(link.width, 50) << "sized to the mail address";
  struct Row {
    int x, y;
    std::vector<std::string> calls;
    bool link_pointer;
  };
  // The rows run in order on one window. The last expects "over window" again although that was
  // also the last report before the icon and the banner, so it must not be held back as a repeat.
  const Row rows[] = {
      {1, link.top + 2, {"over link"}, true},
      {200, 165, {"over window"}, false},
      {10, 10, {}, false},                // the icon
      {330, 120, {}, false},              // the banner
      {150, 10, {"over window"}, false},  // the title is drawn on the window itself
  };
  window.Show();
  for (const Row& row : rows) {
    events.calls.clear();
    QTest::mouseMove(widget, QPoint(row.x, row.y));
    QCoreApplication::processEvents();
    EXPECT_EQ(events.calls, row.calls) << "at " << row.x << "," << row.y;
    // A widget without a pointer of its own returns an inherited one, so the attribute tells
    // whether one was set. The bitmap shape then tells a custom picture from a standard pointer.
    const bool custom =
        widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::BitmapCursor;
    EXPECT_EQ(custom, row.link_pointer) << "pointer at " << row.x << "," << row.y;
    if (custom) {
      EXPECT_EQ(widget->cursor().hotSpot(), QPoint(2, 29));
    }
  }
}

TEST_F(QtAboutWindowTest, LinkClickIsAPressAndReleaseOnIt) {
  QWidget* widget = AboutWidget();
  window.Show();
  const QPoint on_link(5, kLinkLabel.rect.top + 5);
  const QPoint off_link(200, 170);
  QTest::mouseClick(widget, Qt::LeftButton, {}, on_link);
  EXPECT_EQ(events.calls, std::vector<std::string>{"link"});
  events.calls.clear();
  // Two halves of a click follow, one leaving the link and one arriving on it, then a right click
  // on it. None of them may count.
  QTest::mousePress(widget, Qt::LeftButton, {}, on_link);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, off_link);
  QTest::mousePress(widget, Qt::LeftButton, {}, off_link);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, on_link);
  QTest::mouseClick(widget, Qt::RightButton, {}, on_link);
  // Calls of other kinds, such as pointer reports, are allowed here; only the link call is ruled
  // out.
  for (const std::string& call : events.calls) EXPECT_NE(call, "link");
}

TEST_F(QtAboutWindowTest, SelectorReportsChangesOnly) {
  QScrollBar* bar = Selector();
  struct Step {
    const char* name;
    QAbstractSlider::SliderAction action;
    std::vector<std::string> calls;
  };
  // Each step starts from the value the one before left: 0, 1, 2, 3, 3, 0. A page moves by one
  // position like a single step, and a step that leaves the value alone reports nothing.
  const Step steps[] = {
      {"left at 0", QAbstractSlider::SliderSingleStepSub, {}},
      {"right", QAbstractSlider::SliderSingleStepAdd, {"selector 1"}},
      {"page right", QAbstractSlider::SliderPageStepAdd, {"selector 2"}},
      {"to the end", QAbstractSlider::SliderToMaximum, {"selector 3"}},
      {"beyond the end", QAbstractSlider::SliderSingleStepAdd, {}},
      {"to the start", QAbstractSlider::SliderToMinimum, {"selector 0"}},
  };
  for (const Step& step : steps) {
    events.calls.clear();
    bar->triggerAction(step.action);
    EXPECT_EQ(events.calls, step.calls) << step.name;
  }
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(AboutWidget()));
  bar->setFocus();
  events.calls.clear();
  // The last action left the bar at 0, so the keys take it to 1, 2 and back to 1. Down moves
  // forward like Right, although the bar is horizontal.
  QTest::keyClick(bar, Qt::Key_Right);
  QTest::keyClick(bar, Qt::Key_Down);
  QTest::keyClick(bar, Qt::Key_Left);
  EXPECT_EQ(events.calls, (std::vector<std::string>{"selector 1", "selector 2", "selector 1"}));
  // Rendering another position moves the thumb without reporting a change.
  AboutContent content = design;
  // The keys left the bar at 1, so 3 is a real change and the silence below is not for lack of
  // one.
  content.selector = 3;
  events.calls.clear();
  window.Render(content);
  EXPECT_EQ(bar->value(), 3);
  EXPECT_TRUE(events.calls.empty());
}

TEST_F(QtAboutWindowTest, LinkColoursInEachLook) {
  struct Row {
    LinkLook look;
    QColor text, back;
    const char* file;
  };
  // The resting background is read from the palette because it depends on the desktop's theme; the
  // other colours are fixed.
  const Row rows[] = {
      {LinkLook::Hover, QColor(255, 0, 255), QColor(255, 248, 224), "about-link-hover.png"},
      {LinkLook::Rest, QColor(0, 0, 255),
       QColor(AboutWidget()->palette().color(QPalette::Window).rgb()), "about-link-rest.png"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    AboutContent content = design;
    content.link_look = row.look;
    window.Render(content);
    const QImage shot = Shot();
    Save(shot, row.file);
    const PixelRect link = LinkRect();
    int back = 0, text = 0;
    // The label may begin left of the window, where the image has no pixels, so x starts at 0 or
    // later.
    for (int y = link.top; y < link.top + link.height; ++y)
      for (int x = std::max(0, link.left); x < link.left + link.width; ++x) {
        const QColor c(shot.pixel(x, y));
        back += c == row.back;
        text += c == row.text;
      }
    // Exact colours are counted. Smoothed glyph edges match neither, hence the low limit for the
    // text, while the background has to fill more than half of the label.
    EXPECT_GT(back, link.width * link.height / 2) << "the background";
    EXPECT_GT(text, 20) << "the text, underlined";
  }
}

TEST_F(QtAboutWindowTest, BannerShowsThePictureOfTheContent) {
  struct Row {
    BannerPicture picture;
    const char* file;
  };
  const Row rows[] = {{BannerPicture::SiteSecond, ":/about/banner-site2.png"},
                      {BannerPicture::Site, ":/about/banner-site.png"},
                      {BannerPicture::Music, ":/about/banner-music.png"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    AboutContent content = design;
    content.banner = row.picture;
    window.Render(content);
    const QImage shot = Shot();
    const QImage expected(QString::fromLatin1(row.file));
    // A resource that fails to load gives an empty image, which stops here before its pixels are
    // read.
    ASSERT_EQ(expected.size(), QSize(88, 31));
    int same = 0;
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 88; ++x)
        same +=
            QColor(shot.pixel(kBanner.left + x, kBanner.top + y)) == QColor(expected.pixel(x, y));
    // All 2728 pixels must match, so the banner has to appear unscaled, exactly at its place and
    // with nothing over it.
    EXPECT_EQ(same, 88 * 31);
  }
}

TEST_F(QtAboutWindowTest, IconDividerAndTheDrawingUnderneath) {
  // Going through rgb() gives the same form as the colours read from the image. Colours held in
  // different forms compare unequal even when they look alike.
  const QColor face(AboutWidget()->palette().color(QPalette::Window).rgb());
  // The line has to be kept and painted again after Show; the pixel at (150, 20) is its middle.
  Surface& drawing = window.Drawing();
  drawing.SetForeColor({10, 20, 30});
  drawing.SetDrawMode(DrawMode::CopyPen);
  drawing.DrawLine(100, 20, 200, 20);  // drawn before the window shows
  window.Show();
  QCoreApplication::processEvents();
  const QImage shot = Shot();
  Save(shot, "about-window.png");
  EXPECT_EQ(QColor(shot.pixel(150, 20)), QColor(10, 20, 30));
  EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(200, 30, 30)) << "the icon, stretched";
  // The pointer test takes (10, 10) as part of the icon. This point is 36 to the right and 34 down
  // from it, more than an unstretched picture of 32 pixels could span.
  EXPECT_EQ(QColor(shot.pixel(46, 44)), QColor(200, 30, 30));
  const QPalette& colours = AboutWidget()->palette();
  EXPECT_EQ(QColor(shot.pixel(200, 144)).name(), colours.color(QPalette::Dark).name())
      << "divider, dark";
  EXPECT_EQ(QColor(shot.pixel(200, 145)).name(), colours.color(QPalette::Light).name())
      << "divider, light";
  // Right-aligned labels end near their right edge.
  int rightmost = -1;
  const PixelRect count = kCountLabel.rect;
  // Any pixel that differs from the window colour counts as text. The result is relative to the
  // label's left edge and stays -1 for a blank label.
  for (int x = 0; x < count.width; ++x)
    for (int y = 0; y < count.height; ++y)
      if (QColor(shot.pixel(count.left + x, count.top + y)) != face)
        rightmost = std::max(rightmost, x);
  EXPECT_GT(rightmost, count.width - 6);
}

TEST_F(QtAboutWindowTest, CloseRequestsAndDestroyingInsideTheEvent) {
  // The handler destroys the window while its own close event is still running, the hardest moment
  // for it.
  events.on_close = [this] { window.Destroy(); };
  window.Show();
  // This pointer turns null when the widget is deleted, where a plain one would dangle and could
  // not be tested.
  QPointer<QWidget> widget = AboutWidget();
  widget->close();  // as the desktop asks
  EXPECT_EQ(events.calls, std::vector<std::string>{"close"});
  // Deleting at once would leave Qt's close handling working on a freed widget.
  ASSERT_FALSE(widget.isNull()) << "deleted only once control is back in the event loop";
  EXPECT_FALSE(widget->isVisible()) << "but hidden at once";
  FlushDeletes();
  EXPECT_TRUE(widget.isNull());
  EXPECT_EQ(AboutWidget(), nullptr);
  // The same object can be created again after Destroy, and the fixture's destructor again has a
  // window to destroy.
  window.Create(design, events);
  EXPECT_NE(AboutWidget(), nullptr);
}

// The whole window driven by its logic, the way the program uses it.
class RecordingShell : public Shell {
 public:
  // Keeps the target and reports success, so the test opens nothing on the machine it runs on.
  bool Execute(ShellVerb, const std::u16string& target) override {
    opened.push_back(target);
    return true;
  }
  void OpenShellFolder(ShellFolder) override {}
  std::vector<std::u16string> opened;
};

// The Qt window, keeping what its logic last asked it to show.
class RecordingView final : public AboutView {
 public:
  // Only a reference is kept, so the wrapped window must outlive this view.
  explicit RecordingView(AboutView& window) : window_(window) {}
  bool Create(const AboutContent& design, AboutEvents& events) override {
    // A copy is kept before the call is passed on, so tests can check what the logic asked for
    // apart from how Qt paints it.
    rendered = design;
    return window_.Create(design, events);
  }
  void Render(const AboutContent& content) override {
    rendered = content;
    window_.Render(content);
  }
  Surface& Drawing() override { return window_.Drawing(); }
  void Show() override { window_.Show(); }
  void Destroy() override { window_.Destroy(); }

  AboutContent rendered;

 private:
  AboutView& window_;
};

// Returns null for no visible window and also for more than one, so getting the same widget back
// proves that no second window opened.
QWidget* FindAboutWindow() {
  QWidget* found = nullptr;
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QStringLiteral("ばーじょん") && widget->isVisible()) {
      found = widget;
      ++count;
    }
  return count == 1 ? found : nullptr;
}

TEST(AboutWindowOnQt, OpensDrawsReloadsAndClosesWithEsc) {
  testing::FakeProfile profile;
  const SettingsFile settings{u"/opt/koropon", u"ころぽんナビ", u'/'};
  SettingsStore store(profile, settings);
  const std::u16string file = settings.Path();
  // The stored start count is 7 here and is changed to 8 further down, behind the program's back,
  // so that only a fresh read can show the new number.
  profile.values[{file, u"データ", u"起動回数"}] = u"7";
  QtAboutWindow window(TestIcon(), TestIcon());
  RecordingView view(window);
  QtEventPump pump;
  RecordingShell shell, detached;
  int closed = 0;
  AboutWindow about(ProgramAboutSetup(u"ころぽんナビ"), store, {view, pump, shell, detached},
                    {[] { return true; }, [&closed] { ++closed; }});
  about.ShowAbout();
  ASSERT_TRUE(about.AboutOpen());
  QWidget* widget = FindAboutWindow();
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
  const QImage first = widget->grab().toImage();
  Save(first, "about-opened.png");
  const QColor face(widget->palette().color(QPalette::Window).rgb());
  int drawn = 0;
  // Eight cells of 30 pixels span x from 45 to 285, the same stretch that the title takes.
  for (int x = 45; x < 285; ++x)
    for (int y = 0; y < 30; ++y) drawn += QColor(first.pixel(x, y)) != face;
  EXPECT_GT(drawn, 500) << "the title";

  about.ShowAbout();
  EXPECT_EQ(FindAboutWindow(), widget) << "still the one window";
  // The title's colours are random, so an identical image shows that the second call did not draw
  // it again.
  EXPECT_EQ(widget->grab().toImage(), first) << "with the same title";

  profile.values[{file, u"データ", u"起動回数"}] = u"8";
  // The shown count equals the stored 8, so a reload reads the value without adding a start.
  QTest::mouseClick(ReloadButton(), Qt::LeftButton);
  EXPECT_EQ(view.rendered.count_text, u"8回目の起動です");
  // The end of the range is position 3, for which the logic chooses the music banner.
  Selector()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(view.rendered.banner, BannerPicture::Music);
  Save(widget->grab().toImage(), "about-reloaded-music.png");

  // The key goes from the Qt window to the logic, which closes the window and calls the closing
  // callback exactly once.
  QTest::keyClick(Selector(), Qt::Key_Escape);
  EXPECT_FALSE(about.AboutOpen());
  EXPECT_EQ(closed, 1);
  FlushDeletes();
  EXPECT_EQ(FindAboutWindow(), nullptr);
}

}  // namespace
}  // namespace koropon
