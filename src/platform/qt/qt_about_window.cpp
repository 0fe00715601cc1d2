#include "platform/qt/qt_about_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWindow>
#include <cmath>
#include <vector>

#include "about/about_texts.h"
#include "about/label_fit.h"
#include "platform/qt/qt_text.h"

namespace koropon {
namespace {

using namespace about_layout;

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.width, r.height); }

// "ＭＳ Ｐゴシック" where the desktop has it, else the desktop's Japanese sans-serif.
QString LabelFamily() {
  const QStringList families = QFontDatabase::families();
  for (const QString& wanted : {ToQString(kLabelFace), QStringLiteral("MS PGothic")})
    if (families.contains(wanted)) return wanted;
  const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  if (QFontDatabase::writingSystems(general).contains(QFontDatabase::Japanese)) return general;
  const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
  for (const QString& name : japanese)
    if (name.contains(QLatin1String("Sans")) || name.contains(QLatin1String("Gothic")) ||
        name.contains(QStringLiteral("ゴシック")))
      return name;
  return japanese.isEmpty() ? general : japanese.first();
}

int PixelSize(double points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QFont MakeFont(const QString& family, double points, bool underline) {
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelSize(points));  // pixels at 96 DPI, as the whole layout
  font.setUnderline(underline);
  font.setWeight(QFont::Normal);
  return font;
}

QColor Resolve(const Color& color, const QPalette& palette) {
  if (!color.is_system) return QColor(color.rgb.red, color.rgb.green, color.rgb.blue);
  switch (color.system) {
    case SystemColor::ButtonFace:
      return palette.color(QPalette::Window);
    case SystemColor::ButtonShadow:
      return palette.color(QPalette::Dark);
    case SystemColor::Window:
      // The light half of the etched divider: the palette's light 3D edge, which stays
      // lighter than the window in dark themes too.
      return palette.color(QPalette::Light);
    case SystemColor::InfoText:
      return palette.color(QPalette::ToolTipText);
    case SystemColor::ButtonText:
      break;
  }
  return palette.color(QPalette::WindowText);
}

QStringList Lines(const std::u16string& text) {
  return ToQString(text).split(QStringLiteral("\r\n"));
}

// A label of fixed size with its font at the size its text fits at.
struct FittedLabel {
  QFont font;
  LabelTextFit fit;
};

// Ink this faint (a quarter of a pixel covered) is the smoothing of an edge, not a stroke.
constexpr int kInkAlpha = 64;

// One line's ink as Qt really draws it, with whatever faces it falls back to: the rows of a
// scratch picture that the line covers.
LineInk InkOf(const QFont& font, const QString& line) {
  const QFontMetricsF metrics(font);
  LineInk ink;
  ink.width = metrics.horizontalAdvance(line);
  if (line.isEmpty()) return ink;
  const int em = std::max(font.pixelSize(), 1);
  const int baseline = 2 * em;
  QImage picture(static_cast<int>(std::ceil(ink.width)) + 2 * em, 4 * em,
                 QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(em, baseline), line);
  }
  int top = -1;
  int bottom = -1;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      if (qAlpha(row[x]) >= kInkAlpha) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
    }
  }
  if (top < 0) return ink;
  ink.above = baseline - top;
  ink.below = bottom + 1 - baseline;
  return ink;
}

FittedLabel FitLabel(const LabelSpec& label, const QFont& design, const std::u16string& text) {
  const QStringList lines = Lines(text);
  QFont font = design;
  const LabelTextFit fit = FitLabelText(label.rect, design.pixelSize(), [&](std::int32_t size) {
    font.setPixelSize(size);
    std::vector<LineInk> inks;
    for (const QString& line : lines) inks.push_back(InkOf(font, line));
    return inks;
  });
  font.setPixelSize(fit.pixel_size);
  return {font, fit};
}

}  // namespace

// The native side of the window: painting and input; it reports to the logic's events.
class QtAboutWidget final : public QWidget {
 public:
  QtAboutWidget(const AboutContent& design, AboutEvents& events, QtSurface& surface,
                QIcon main_icon, QIcon program_icon)
      : events_(&events),
        surface_(surface),
        main_icon_(std::move(main_icon)),
        program_icon_(std::move(program_icon)),
        content_(design) {
    setObjectName(ToQString(kAboutWindowName));
    setWindowTitle(ToQString(kAboutWindowName));  // shown by no title bar, found by tools
    // A tool window: not in the taskbar; no title bar, no system menu, fixed size.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFixedSize(kClientWidth, kClientHeight);
    move(kDesignLeft, kDesignTop);

    const QString label_family = LabelFamily();
    count_font_ = MakeFont(label_family, kCountLabel.font.points, false);
    notice_font_ = MakeFont(label_family, kNoticeLabel.font.points, false);
    link_font_ = MakeFont(label_family, kLinkLabel.font.points, true);
    standard_font_ = MakeFont(QApplication::font().family(), kDefaultPoints, false);

    banners_[static_cast<int>(BannerPicture::Site)] =
        QPixmap(QStringLiteral(":/about/banner-site.png"));
    banners_[static_cast<int>(BannerPicture::Music)] =
        QPixmap(QStringLiteral(":/about/banner-music.png"));
    banners_[static_cast<int>(BannerPicture::SiteSecond)] =
        QPixmap(QStringLiteral(":/about/banner-site2.png"));
    const QPixmap pointer(QStringLiteral(":/about/link-cursor.png"));
    link_cursor_ = pointer.isNull() ? QCursor(Qt::PointingHandCursor)
                                    : QCursor(pointer, kLinkCursorHotX, kLinkCursorHotY);

    // Made in the tab order: 決定, アドレスバー, リロード.
    close_ = new QPushButton(ToQString(kCloseCaption), this);
    close_->setObjectName(ToQString(kCloseButtonName));
    selector_ = new QScrollBar(Qt::Horizontal, this);
    selector_->setObjectName(ToQString(kSelectorName));
    reload_ = new QPushButton(ToQString(kReloadCaption), this);
    reload_->setObjectName(ToQString(kReloadButtonName));
    // Painted by the window; the child only marks where the link lies.
    link_ = new QWidget(this);
    link_->setObjectName(ToQString(kLinkLabelName));
    link_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* control : {static_cast<QWidget*>(close_), static_cast<QWidget*>(selector_),
                             static_cast<QWidget*>(reload_)}) {
      control->setFont(standard_font_);
      control->setFocusPolicy(Qt::StrongFocus);
    }
    close_->setGeometry(ToQRect(kCloseButton));
    reload_->setGeometry(ToQRect(kReloadButton));
    selector_->setGeometry(ToQRect(kSelector));
    setTabOrder(close_, selector_);
    setTabOrder(selector_, reload_);
    close_->setDefault(true);
    selector_->setRange(kSelectorMin, kSelectorMax);
    selector_->setSingleStep(1);
    selector_->setPageStep(1);
    selector_->setValue(content_.selector);
    // The change comes when a dragged thumb is let go, not while it moves.
    selector_->setTracking(false);
    selector_->installEventFilter(this);
    QObject::connect(close_, &QPushButton::clicked, this,
                     [this] { Report(&AboutEvents::OnCloseClicked); });
    QObject::connect(reload_, &QPushButton::clicked, this,
                     [this] { Report(&AboutEvents::OnReloadClicked); });
    QObject::connect(selector_, &QScrollBar::valueChanged, this, [this](int value) {
      if (events_ != nullptr) events_->OnSelectorChanged(static_cast<std::int16_t>(value));
    });
    Measure();
  }

  void Detach() { events_ = nullptr; }

  void SetContent(const AboutContent& content) {
    const bool changed = !(content == content_);
    content_ = content;
    if (selector_->value() != content.selector) {
      const QSignalBlocker quiet(selector_);  // the logic knows already
      selector_->setValue(content.selector);
    }
    if (!changed) return;  // set again on every pointer move: no need to repaint then
    Measure();
    update();
  }

  QPushButton* close_ = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), surface_.Image());
    const QPalette& colours = palette();
    const QColor face = Resolve(kBackground, colours);
    const QColor text = Resolve(kLabelColor, colours);
    // Back to front, as the controls lie over each other.
    DrawLabel(painter, kCountLabel, kCountLabel.rect, count_.font, text, &face, content_.count_text,
              &count_.fit);
    DrawLabel(painter, kReleaseLabel, kReleaseLabel.rect, release_.font, text, &face,
              content_.release_text, &release_.fit);
    DrawLabel(painter, kCreditLabel, kCreditLabel.rect, credit_.font, text, &face, kCreditNotice,
              &credit_.fit);
    const QPixmap& banner = banners_[static_cast<int>(content_.banner)];
    if (!banner.isNull()) painter.drawPixmap(ToQRect(kBanner), banner);
    DrawLabel(painter, kNoticeLabel, measured_.notice, notice_font_, Resolve(kNoticeColor, colours),
              nullptr, kFeedbackNotice);
    for (const PixelLine& line : kDivider) {
      painter.setPen(QPen(Resolve(Color::System(line.color), colours), line.width, Qt::SolidLine,
                          Qt::RoundCap));
      // An aliased pen of even width puts its extra row above the line; GDI puts it below.
      const double shift = line.width % 2 == 0 ? 0.5 : 0.0;
      painter.drawLine(QPointF(line.x1, line.y1 + shift), QPointF(line.x2, line.y2 + shift));
    }
    const LinkColors link = LinkColorsOf(content_.link_look);
    const QColor link_back = Resolve(link.background, colours);
    DrawLabel(painter, kLinkLabel, measured_.link, link_font_, Resolve(link.text, colours),
              &link_back, content_.link_text);
    DrawLabel(painter, kCaptionLabel, measured_.caption, standard_font_, text, &face,
              content_.contact_caption);
    const QIcon& icon = content_.icon == AboutIcon::MainWindow         ? main_icon_
                        : content_.icon == AboutIcon::ProgramResources ? program_icon_
                                                                       : no_icon_;
    if (!icon.isNull()) {
      // Stretched to the icon's rectangle from the largest image the icon has.
      const QSize largest =
          icon.availableSizes().isEmpty() ? QSize(256, 256) : icon.availableSizes().last();
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawPixmap(ToQRect(kIcon), icon.pixmap(largest));
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The arrow keys along the bar step it, as they do on a Windows scroll bar; Qt's bar
    // leaves left and right alone.
    if (watched == selector_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Left || key == Qt::Key_Right) {
        selector_->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    const MouseTarget target = MouseTargetAt(at.x(), at.y(), measured_);
    if (target == MouseTarget::Link) {
      setCursor(link_cursor_);
      Report(&AboutEvents::OnMouseOverLink);
    } else {
      unsetCursor();
      if (target == MouseTarget::Surface) Report(&AboutEvents::OnMouseOverWindow);
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    link_pressed_ = event->button() == Qt::LeftButton && measured_.link.Contains(at.x(), at.y());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    // A click is a press and a release on the link.
    const bool click = link_pressed_ && event->button() == Qt::LeftButton &&
                       measured_.link.Contains(at.x(), at.y());
    link_pressed_ = false;
    if (click) Report(&AboutEvents::OnLinkClicked);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Keys the focused control leaves alone come here. Enter presses the focused push
    // button, else とじる; Esc is とじる's too.
    switch (event->key()) {
      case Qt::Key_Escape:
        return Report(&AboutEvents::OnCloseClicked);
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (focusWidget() == reload_) return Report(&AboutEvents::OnReloadClicked);
        return Report(&AboutEvents::OnCloseClicked);
      default:
        QWidget::keyPressEvent(event);
    }
  }

  void closeEvent(QCloseEvent* event) override {
    // Asked to close by the desktop: the logic decides, and destroys the window itself.
    if (events_ == nullptr) return event->accept();
    event->ignore();
    Report(&AboutEvents::OnCloseClicked);
  }

  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) {
      surface_.SetBackground(Resolve(kBackground, palette()));
      update();
    }
    QWidget::changeEvent(event);
  }

 private:
  void Report(void (AboutEvents::*event)()) {
    if (events_ != nullptr) (events_->*event)();
  }

  void Measure() {
    auto measure = [](const LabelSpec& label, const QFont& font, const std::u16string& text) {
      const QFontMetricsF metrics(font);
      double widest = 0;
      const QStringList lines = Lines(text);
      for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
      const int em = font.pixelSize();
      return AutoSized(label, static_cast<int>(std::ceil(widest)),
                       em * static_cast<int>(lines.size()));
    };
    count_ = FitLabel(kCountLabel, count_font_, content_.count_text);
    release_ = FitLabel(kReleaseLabel, count_font_, content_.release_text);
    credit_ = FitLabel(kCreditLabel, standard_font_, kCreditNotice);
    measured_.notice = measure(kNoticeLabel, notice_font_, kFeedbackNotice);
    measured_.link = measure(kLinkLabel, link_font_, content_.link_text);
    measured_.caption = measure(kCaptionLabel, standard_font_, content_.contact_caption);
    link_->setGeometry(ToQRect(measured_.link));
    link_->setAccessibleName(ToQString(content_.link_text));
  }

  // A label's text: its lines where `fit` puts them, or without one, one em per line and
  // each baseline where the design face has it. `back` null: a transparent label.
  static void DrawLabel(QPainter& painter, const LabelSpec& label, const PixelRect& rect,
                        const QFont& font, const QColor& colour, const QColor* back,
                        const std::u16string& text, const LabelTextFit* fit = nullptr) {
    const QRect area = ToQRect(rect);
    painter.save();
    // A label of fixed size clips its text; one sized to its text keeps the underline that
    // hangs just below its last line.
    if (!label.auto_size) painter.setClipRect(area);
    if (back != nullptr) painter.fillRect(area, *back);
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    const double em = font.pixelSize();
    const double first_baseline = fit != nullptr ? fit->first_baseline : em * kCellAscent;
    const double pitch = fit != nullptr ? fit->line_pitch : em;
    const QStringList lines = Lines(text);
    for (int i = 0; i < lines.size(); ++i) {
      double x = rect.left;
      if (label.align == TextAlign::Right)
        x = rect.left + rect.width - metrics.horizontalAdvance(lines[i]);
      painter.drawText(QPointF(x, rect.top + first_baseline + pitch * i), lines[i]);
    }
    painter.restore();
  }

  QPushButton* reload_ = nullptr;
  QScrollBar* selector_ = nullptr;
  QWidget* link_ = nullptr;
  MeasuredLabels measured_{};
  FittedLabel count_, release_, credit_;
  AboutEvents* events_;
  QtSurface& surface_;
  QIcon main_icon_, program_icon_, no_icon_;
  AboutContent content_;
  QFont count_font_, notice_font_, link_font_, standard_font_;
  QPixmap banners_[3];
  QCursor link_cursor_;
  bool link_pressed_ = false;
};

QtAboutWindow::QtAboutWindow(QIcon main_icon, QIcon program_icon)
    : main_icon_(std::move(main_icon)), program_icon_(std::move(program_icon)) {}

QtAboutWindow::~QtAboutWindow() {
  if (widget_ != nullptr) delete widget_.data();
}

bool QtAboutWindow::Create(const AboutContent& design, AboutEvents& events) {
  Destroy();
  const qreal ratio = qApp->devicePixelRatio();
  surface_ =
      std::make_unique<QtSurface>(kClientWidth, kClientHeight, ratio, QApplication::font(),
                                  kDrawWidth, QApplication::palette().color(QPalette::Window));
  widget_ = new QtAboutWidget(design, events, *surface_, main_icon_, program_icon_);
  QtAboutWidget* widget = widget_.data();
  surface_->OnChanged([widget] { widget->update(); });
  return true;
}

void QtAboutWindow::Render(const AboutContent& content) {
  if (widget_ != nullptr) widget_->SetContent(content);
}

Surface& QtAboutWindow::Drawing() {
  // The drawing is made with the window (Create); most runs of the program never open it.
  if (!surface_)
    surface_ =
        std::make_unique<QtSurface>(kClientWidth, kClientHeight, 1, QApplication::font(),
                                    kDrawWidth, QApplication::palette().color(QPalette::Window));
  return *surface_;
}

void QtAboutWindow::Show() {
  if (widget_ == nullptr) return;
  widget_->show();
  if (QWindow* native = widget_->windowHandle()) {
    // On a screen with another pixel ratio the drawing is held at that ratio.
    QtSurface* surface = surface_.get();
    QObject::connect(native, &QWindow::screenChanged, widget_.data(), [surface, native] {
      surface->SetDevicePixelRatio(native->devicePixelRatio());
    });
    surface->SetDevicePixelRatio(native->devicePixelRatio());
  }
  widget_->raise();
  widget_->activateWindow();
  widget_->close_->setFocus(Qt::ActiveWindowFocusReason);
}

void QtAboutWindow::Destroy() {
  if (widget_ == nullptr) return;
  widget_->Detach();
  surface_->OnChanged(nullptr);
  widget_->hide();
  widget_->deleteLater();
  widget_ = nullptr;
}

}  // namespace koropon
