#include "platform/qt/qt_tray_icon.h"

#include <QString>
#include <array>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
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

QIcon TrayImageIcon(TrayImage image) {
  const QString stem = image == TrayImage::Busy ? QStringLiteral(":/icons/tray-busy-")
                                                : QStringLiteral(":/icons/tray-normal-");
  QIcon icon;
  for (int size : kIconSizes) {
    icon.addFile(stem + QString::number(size) + QStringLiteral(".png"), QSize(size, size));
  }
  return icon;
}

QtTrayIcon::QtTrayIcon()
    : normal_(TrayImageIcon(TrayImage::Normal)), busy_(TrayImageIcon(TrayImage::Busy)) {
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
  icon_.setIcon(image == TrayImage::Busy ? busy_ : normal_);
  icon_.setToolTip(ToQString(tip));
  icon_.show();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayIcon::Modify(TrayImage image) {
  icon_.setIcon(image == TrayImage::Busy ? busy_ : normal_);
  return icon_.isVisible();
}

bool QtTrayIcon::Delete() {
  icon_.hide();
  return true;
}

}  // namespace koropon
