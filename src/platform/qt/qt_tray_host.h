#pragma once
// Looks for a notification area as Qt does before it makes a tray icon, without asking Qt:
// Qt settles between a status-notifier item and the XEmbed tray at its first look and
// keeps that answer, so a panel that comes late would never be seen.
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "tray/tray_wait.h"

namespace koropon {

class TrayHostProbe {
 public:
  virtual ~TrayHostProbe() = default;
  virtual TrayHostKind Look() = 0;
};

// A status-notifier host: the watcher's name on the session bus with a host registered
// (the test Qt makes); else an XEmbed tray: an owner of the _NET_SYSTEM_TRAY_S<screen>
// selection on X11.
class QtTrayHostProbe final : public TrayHostProbe {
 public:
  // Asks the first look's questions at once, without waiting: their answers come from the
  // bus and the X server while the start does its other work, and the first Look() takes
  // them. Looks without it ask and wait.
  void Begin();
  TrayHostKind Look() override;

 private:
  bool StatusNotifierHost();
  bool XEmbedTray();

  std::optional<QDBusPendingCall> watcher_answer_;  // of Begin, taken by the first look
  std::optional<unsigned int> atom_request_;        // of Begin: the tray atom's request
  std::uint32_t tray_atom_ = 0;                     // interned at the first look
};

// Calls `registered` each time a status-notifier watcher takes its name on the session bus
// (a panel that restarts).
std::unique_ptr<QDBusServiceWatcher> WatchStatusNotifierWatcher(std::function<void()> registered);

// Whether the watcher lists an item of this process. Qt registers its item again with a
// watcher that restarts, but only at the instant the name appears, when a watcher may not
// be answering yet; the item then stays unknown to the new panel.
bool WatcherListsThisProcess();

}  // namespace koropon
