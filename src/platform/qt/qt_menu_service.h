#pragma once
// Menu requests on the Linux build: the session bus between a second start and the running
// instance. The instance owns the bus name
// io.github.koropon_navi (the desktop file's id) with one method per menu; the methods take
// no arguments, so nothing but the choice of menu ever reaches the program this way.
#include <QObject>
#include <QTimer>
#include <functional>

#include "ports/menu_channel.h"
#include "ports/menu_model.h"

namespace koropon {

inline constexpr char kMenuServiceName[] = "io.github.koropon_navi";
inline constexpr char kMenuServicePath[] = "/io/github/koropon_navi";
inline constexpr char kMenuServiceInterface[] = "io.github.koropon_navi.Menus";

// The second start's side: one method call on the session bus, answered at once.
class QtMenuChannel final : public MenuChannel {
 public:
  bool Send(TrayMenu request) override;
};

// The running instance's side. Registers the object and the bus name when made (after the
// load step has taken the instance lock). `pop` must pop the menu from a queued call, after
// the bus's handler has answered the caller, as the tray's clicks do.
class QtMenuService final : public QObject {
  Q_OBJECT
  // The interface's name as kMenuServiceInterface spells it (moc takes only a literal).
  Q_CLASSINFO("D-Bus Interface", "io.github.koropon_navi.Menus")

 public:
  explicit QtMenuService(std::function<void(TrayMenu)> pop);
  ~QtMenuService() override;

  // A start given a request pops the menu itself, once `docked` says its icon is in the
  // tray: at once when it is, else when a tray comes.
  void PopWhenDocked(TrayMenu request, std::function<bool()> docked);

 public Q_SLOTS:
  void ShowFolderMenu();
  void ShowSettingsMenu();

 private:
  std::function<void(TrayMenu)> pop_;
  QTimer dock_poll_;
  bool registered_ = false;
};

}  // namespace koropon
