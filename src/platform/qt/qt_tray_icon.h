#pragma once
// The tray icon as a QSystemTrayIcon (StatusNotifierItem where the desktop offers it, else
// the XEmbed tray).
#include <QIcon>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/tray_icon.h"

namespace koropon {

// The mouse message the core's dispatch expects for an activation: the right button
// (Context) as 516, the left button (Trigger) as 513; nothing for the others.
std::optional<std::int32_t> TrayMessageForReason(QSystemTrayIcon::ActivationReason reason);

// The image in every size the build carries, so the tray host can pick its own.
QIcon TrayImageIcon(TrayImage image);
// The normal image in the sizes windows show (title bars, task switchers): the program's
// window icon.
QIcon ProgramWindowIcon();

class QtTrayIcon final : public TrayIcon {
 public:
  QtTrayIcon();

  // Called with 516 or 513 for each button activation; set once before Add.
  void SetMessageHandler(std::function<void(std::int32_t)> handler);

  bool Add(TrayImage image, const std::u16string& tip) override;
  bool Modify(TrayImage image) override;
  bool Delete() override;
  void Notify(const std::u16string& title, const std::u16string& text) override;

 private:
  const QIcon& Image(TrayImage image);

  QSystemTrayIcon icon_;
  QIcon normal_;
  QIcon busy_;
  std::function<void(std::int32_t)> handler_;
};

}  // namespace koropon
