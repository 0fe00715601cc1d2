#include "platform/qt/qt_tray_host.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusReply>
#include <QStringList>
#include <QVariant>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QString>
#include <cstdlib>

namespace koropon {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kDBusTimeoutMs = 1000;

// A property of the status-notifier watcher; invalid when there is none or it does not answer.
QVariant WatcherProperty(QDBusConnection& bus, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kWatcherService << name;
  const QDBusMessage reply = bus.call(get, QDBus::Block, kDBusTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

bool StatusNotifierHost() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  if (!bus.interface()->isServiceRegistered(kWatcherService)) return false;
  return WatcherProperty(bus, QStringLiteral("IsStatusNotifierHostRegistered")).toBool();
}

// The screen number of DISPLAY ("host:display.screen"), 0 when it names none.
QByteArray ScreenNumber() {
  const QByteArray display = qgetenv("DISPLAY");
  const qsizetype colon = display.lastIndexOf(':');
  const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
  if (colon < 0 || dot < 0) return QByteArrayLiteral("0");
  bool ok = false;
  const int screen = display.mid(dot + 1).toInt(&ok);
  return QByteArray::number(ok ? screen : 0);
}

}  // namespace

TrayHostKind QtTrayHostProbe::Look() {
  if (StatusNotifierHost()) return TrayHostKind::StatusNotifier;
  if (XEmbedTray()) return TrayHostKind::XEmbed;
  return TrayHostKind::None;
}

bool QtTrayHostProbe::XEmbedTray() {
  auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return false;
  xcb_connection_t* connection = x11->connection();
  if (tray_atom_ == 0) {
    const QByteArray name = QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + ScreenNumber();
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr);
    if (atom == nullptr) return false;
    tray_atom_ = atom->atom;
    std::free(atom);
  }
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, tray_atom_), nullptr);
  if (owner == nullptr) return false;
  const bool owned = owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}

bool WatcherListsThisProcess() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  const QStringList items =
      WatcherProperty(bus, QStringLiteral("RegisteredStatusNotifierItems")).toStringList();
  const auto self = static_cast<uint>(QCoreApplication::applicationPid());
  for (const QString& item : items) {
    // "service" or "service/path"; the service is the item's connection.
    const QString service = item.section(QLatin1Char('/'), 0, 0);
    const QDBusReply<uint> pid = bus.interface()->servicePid(service);
    if (pid.isValid() && pid.value() == self) return true;
  }
  return false;
}

std::unique_ptr<QDBusServiceWatcher> WatchStatusNotifierWatcher(std::function<void()> registered) {
  auto watcher = std::make_unique<QDBusServiceWatcher>(
      kWatcherService, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration);
  QObject::connect(watcher.get(), &QDBusServiceWatcher::serviceRegistered,
                   [registered = std::move(registered)] { registered(); });
  return watcher;
}

}  // namespace koropon
