#pragma once
// The tray icon as a QSystemTrayIcon: a status-notifier item where the desktop runs a
// host, else an icon in the XEmbed tray. It is made only once a host is there, so a panel
// that starts after the program still gets it.
#include <QIcon>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/qt_tray_docking.h"
#include "platform/qt/qt_tray_host.h"
#include "platform/qt/qt_tray_images.h"
#include "ports/tray_icon.h"
#include "tray/main_window.h"

class QMenu;

namespace koropon {

// The menu a click asks for: the right button (Context) the folder menu, the left button
// (Trigger, a status-notifier host's Activate) the settings menu. On a status-notifier host
// also SecondaryActivate (MiddleClick): GNOME draws the exported menu for both buttons and
// sends it for the middle button, the one click there that reaches the settings menu at
// once. Nothing for the others.
std::optional<TrayMenu> TrayMenuForReason(QSystemTrayIcon::ActivationReason reason,
                                          TrayHostKind host);

class QtTrayIcon final : public TrayIcon {
 public:
  QtTrayIcon(TrayHostProbe& probe, TrayWaitTiming timing = {});

  // Called for each click that asks for a menu, inside the tray's own event handler (so
  // the handler must not run a command there). Set once before Add.
  void SetClickHandler(std::function<void(TrayMenu)> handler);
  // Runs when the user chooses 終了 while the program waits for a tray.
  void SetEndHandler(std::function<void()> handler);
  // Gives the menu a status-notifier host draws itself, asked for when the icon docks on
  // one; never attached to an XEmbed icon, whose clicks pop the program's own menus at the
  // pointer.
  void SetExportedMenu(std::function<QMenu*()> menu);
  // Runs once, soon after the icon has first been put on the screen: an XEmbed icon once it
  // has been painted, a status-notifier item once its host has had a moment to fetch it.
  void SetShownHandler(std::function<void()> handler);

  bool Add(TrayImage image, const std::u16string& tip) override;
  bool Modify(TrayImage image) override;
  bool Delete() override;
  void Notify(const std::u16string& title, const std::u16string& text) override;

  // The kind of host the icon was made for; None until it docks.
  TrayHostKind Host() const { return host_; }

 private:
  void Dock(TrayHostKind host);
  void WatchFirstPaint();
  void Shown();
  QIcon Image(TrayImage image);

  QtTrayDocking docking_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<QDBusServiceWatcher> host_restarts_;
  TrayHostKind host_ = TrayHostKind::None;
  TrayImage image_ = TrayImage::Normal;
  QString tip_;
  std::function<QMenu*()> exported_menu_;
  QIcon normal_;
  QIcon busy_;
  QIcon warning_;  // the sign of an XEmbed tray's messages, made at the first
  std::function<void(TrayMenu)> on_click_;
  std::function<void()> on_end_;
  std::function<void()> on_shown_;
  std::unique_ptr<QObject> paint_watch_;
};

}  // namespace koropon
