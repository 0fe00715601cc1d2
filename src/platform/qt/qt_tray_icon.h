#pragma once
// The tray icon as a QSystemTrayIcon (StatusNotifierItem where the desktop offers it, else
// the XEmbed tray).
#include <QIcon>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/qt/qt_tray_images.h"
#include "platform/tray_icon.h"

namespace koropon {

// The mouse message the core's dispatch expects for an activation: the right button
// (Context) as 516, the left button (Trigger) as 513; nothing for the others.
std::optional<std::int32_t> TrayMessageForReason(QSystemTrayIcon::ActivationReason reason);

class QtTrayIcon final : public TrayIcon {
 public:
  QtTrayIcon();

  // Called with 516 or 513 for each button activation; set once before Add.
  void SetMessageHandler(std::function<void(std::int32_t)> handler);

  bool Add(TrayImage image, const std::u16string& tip) override;
  bool Modify(TrayImage image) override;
  bool Delete() override;

 private:
  const QIcon& Image(TrayImage image);

  QSystemTrayIcon icon_;
  QIcon normal_;
  QIcon busy_;
  std::function<void(std::int32_t)> handler_;
};

}  // namespace koropon
