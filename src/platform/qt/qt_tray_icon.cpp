#include "platform/qt/qt_tray_icon.h"

#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <array>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr int kWindowIconLargest = 64;
constexpr std::int32_t kRightButtonMessage = 516;
constexpr std::int32_t kLeftButtonMessage = 513;
constexpr int kNotifyMs = 8000;

// One of the build's own PNG images, decoded once and shared by every icon made of it (the
// window icon, the tray's normal image and the about window's copy are the same picture).
QPixmap BuiltInPng(const QString& path) {
  QPixmap pixmap;
  if (QPixmapCache::find(path, &pixmap)) return pixmap;
  QImageReader reader(path, "png");
  // Even when told the format, a reader that may guess loads every image-format plugin to
  // offer it the file, and they stay loaded for good: about 1 MB of the program's memory.
  reader.setAutoDetectImageFormat(false);
  pixmap = QPixmap::fromImage(reader.read());
  QPixmapCache::insert(path, pixmap);
  return pixmap;
}

QIcon ImageUpTo(TrayImage image, int largest) {
  const QString stem = image == TrayImage::Busy ? QStringLiteral(":/icons/tray-busy-")
                                                : QStringLiteral(":/icons/tray-normal-");
  QIcon icon;
  for (int size : kIconSizes) {
    if (size <= largest)
      icon.addPixmap(BuiltInPng(stem + QString::number(size) + QStringLiteral(".png")));
  }
  return icon;
}

}  // namespace

std::optional<std::int32_t> TrayMessageForReason(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      return kRightButtonMessage;
    case QSystemTrayIcon::Trigger:
      return kLeftButtonMessage;
    default:
      return std::nullopt;
  }
}

QIcon TrayImageIcon(TrayImage image) { return ImageUpTo(image, kIconSizes.back()); }

QIcon ProgramWindowIcon() {
  // Every window, the tray's own embedded one too, sends its icon to the X server as
  // _NET_WM_ICON in every size it has; with the 128 and 256 px images that is 360 KB of
  // pixels converted and sent at each start. Title bars and task switchers use 64 px at
  // most.
  return ImageUpTo(TrayImage::Normal, kWindowIconLargest);
}

QtTrayIcon::QtTrayIcon() : normal_(TrayImageIcon(TrayImage::Normal)) {
  // No context menu is attached: the right button's menu is the core's folder menu, popped
  // up through the activation like the left button's.
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     const std::optional<std::int32_t> message = TrayMessageForReason(reason);
                     if (message && handler_) handler_(*message);
                   });
}

void QtTrayIcon::SetMessageHandler(std::function<void(std::int32_t)> handler) {
  handler_ = std::move(handler);
}

bool QtTrayIcon::Add(TrayImage image, const std::u16string& tip) {
  icon_.setIcon(Image(image));
  icon_.setToolTip(ToQString(tip));
  icon_.show();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayIcon::Modify(TrayImage image) {
  icon_.setIcon(Image(image));
  return icon_.isVisible();
}

const QIcon& QtTrayIcon::Image(TrayImage image) {
  if (image == TrayImage::Normal) return normal_;
  // The busy image is made at the first folder command; a program that is only started
  // never holds it.
  if (busy_.isNull()) busy_ = TrayImageIcon(TrayImage::Busy);
  return busy_;
}

void QtTrayIcon::Notify(const std::u16string& title, const std::u16string& text) {
  // Goes to the desktop's notification service where there is one (Qt's SNI and XEmbed
  // trays both hand it on); a hidden icon says nothing.
  if (!icon_.isVisible()) return;
  icon_.showMessage(ToQString(title), ToQString(text), QSystemTrayIcon::Warning, kNotifyMs);
}

bool QtTrayIcon::Delete() {
  icon_.hide();
  return true;
}

}  // namespace koropon
