#include "platform/qt/qt_tray_icon.h"

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr std::int32_t kRightButtonMessage = 516;
constexpr std::int32_t kLeftButtonMessage = 513;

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

bool QtTrayIcon::Delete() {
  icon_.hide();
  return true;
}

}  // namespace koropon
