#include "platform/qt/qt_tray_images.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <array>
#include <cstdint>

#include "platform/qt/qt_tray_pixels.h"

namespace koropon {

namespace {

constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kWindowIconLargest = 64;

// One of the build's own pictures of `image` at `side` px, made once and shared by every icon
// made of it (the window icon, the tray's normal image and the about window's copy are the
// same picture). The small sizes are pixels compiled in; the large ones PNG images.
QPixmap BuiltInPicture(TrayImage image, int side) {
  const QString path = (image == TrayImage::Busy ? QStringLiteral(":/icons/tray-busy-")
                                                 : QStringLiteral(":/icons/tray-normal-")) +
                       QString::number(side) + QStringLiteral(".png");
  QPixmap pixmap;
  if (QPixmapCache::find(path, &pixmap)) return pixmap;
  if (const std::uint32_t* pixels = BuiltInTrayPixels(image, side)) {
    pixmap = QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(pixels), side, side, side * 4,
                                       QImage::Format_ARGB32_Premultiplied));
  } else {
    QImageReader reader(path, "png");
    // Even when told the format, a reader that may guess loads every image-format plugin to
    // offer it the file, and they stay loaded for good: about 1 MB of the program's memory.
    reader.setAutoDetectImageFormat(false);
    pixmap = QPixmap::fromImage(reader.read());
  }
  QPixmapCache::insert(path, pixmap);
  return pixmap;
}

// The square images of one picture, `largest` px at most, each made at its first use. A
// size between two images is the next larger one scaled down; a size beyond the largest is
// the largest, never scaled up (as Qt's own icons do).
class BuiltInImageEngine final : public QIconEngine {
 public:
  BuiltInImageEngine(TrayImage image, int largest) : image_(image), largest_(largest) {}

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = Side(size);
    return QSize(side, side);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = Side(size);
    if (side <= 0) return {};
    const int source = SourceSize(side);
    QPixmap pixmap = BuiltInPicture(image_, source);
    if (source != side) {
      const QString key = QStringLiteral("koropon-tray-%1-%2@%3")
                              .arg(static_cast<int>(image_))
                              .arg(source)
                              .arg(side);
      if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, pixmap);
      }
    }
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      // Disabled and selected looks as the style draws them for any icon.
      QStyleOption option;
      option.palette = QApplication::palette();
      pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    return pixmap;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    painter->drawPixmap(rect, picture);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : kIconSizes)
      if (size <= largest_) sizes.append(QSize(size, size));
    return sizes;
  }

  QIconEngine* clone() const override { return new BuiltInImageEngine(image_, largest_); }
  QString key() const override { return QStringLiteral("koropon-built-in"); }

 private:
  // The side of the square picture given for a request: the request's smaller side, no
  // larger than the largest image.
  int Side(const QSize& size) const {
    const int wanted = qMin(size.width(), size.height());
    return qMin(wanted, largest_);
  }

  // The image a picture of `side` px is made from: the smallest that is not smaller.
  int SourceSize(int side) const {
    for (int size : kIconSizes)
      if (size >= side && size <= largest_) return size;
    return largest_;
  }

  TrayImage image_;
  int largest_;
};

QIcon ImageUpTo(TrayImage image, int largest) {
  return QIcon(new BuiltInImageEngine(image, largest));
}

// Watches the application's events until a window with a title bar is about to show.
class FirstWindowWatch final : public QObject {
 public:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Show && target->isWidgetType()) {
      const auto* widget = static_cast<QWidget*>(target);
      const Qt::WindowType type = widget->windowType();
      // Menus and tooltips show no icon; the tray's embedded window is not seen by anyone.
      if ((type == Qt::Window || type == Qt::Dialog) && !widget->inherits("QSystemTrayIconSys")) {
        QCoreApplication::instance()->removeEventFilter(this);
        QApplication::setWindowIcon(ProgramWindowIcon());
        deleteLater();
      }
    }
    return false;
  }
};

}  // namespace

QIcon TrayImageIcon(TrayImage image) { return ImageUpTo(image, kIconSizes.back()); }

QIcon ProgramWindowIcon() {
  // Every window, the tray's own embedded one too, sends its icon to the X server as
  // _NET_WM_ICON in every size it has; with the 128 and 256 px images that is 360 KB of
  // pixels converted and sent at each start. Title bars and task switchers use 64 px at
  // most.
  return ImageUpTo(TrayImage::Normal, kWindowIconLargest);
}

void SetWindowIconAtFirstWindow() {
  QCoreApplication::instance()->installEventFilter(new FirstWindowWatch);
}

}  // namespace koropon
