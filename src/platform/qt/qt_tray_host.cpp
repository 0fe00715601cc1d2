#include "platform/qt/qt_tray_host.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdlib>
#include <utility>

namespace koropon {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int kDBusTimeoutMs = 1000;

// A question for a property of the status-notifier watcher. Without a watcher the bus
// answers at once that no one has the name (and starts no one for it), so no question
// about the name is needed first.
QDBusMessage WatcherPropertyCall(const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kWatcherService, QStringLiteral("/StatusNotifierWatcher"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get.setAutoStartService(false);
  get << kWatcherService << name;
  return get;
}

// The property from the watcher's answer; invalid when there is no watcher or it did not
// answer.
QVariant WatcherPropertyFrom(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
}

QVariant WatcherProperty(QDBusConnection& bus, const QString& name) {
  return WatcherPropertyFrom(bus.call(WatcherPropertyCall(name), QDBus::Block, kDBusTimeoutMs));
}

const QString kHostRegistered = QStringLiteral("IsStatusNotifierHostRegistered");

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

QByteArray TrayAtomName() { return QByteArrayLiteral("_NET_SYSTEM_TRAY_S") + ScreenNumber(); }

// Asks the X server for the tray selection's atom; the answer is taken later.
xcb_intern_atom_cookie_t RequestTrayAtom(xcb_connection_t* connection) {
  const QByteArray name = TrayAtomName();
  return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData());
}

xcb_connection_t* XConnection() {
  auto* x11 =
      qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 == nullptr ? nullptr : x11->connection();
}

}  // namespace

void QtTrayHostProbe::Begin() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected())
    watcher_answer_ = bus.asyncCall(WatcherPropertyCall(kHostRegistered), kDBusTimeoutMs);
  if (xcb_connection_t* connection = XConnection()) {
    atom_request_ = RequestTrayAtom(connection).sequence;
    xcb_flush(connection);
  }
}

bool QtTrayHostProbe::StatusNotifierHost() {
  if (std::optional<QDBusPendingCall> answer = std::exchange(watcher_answer_, std::nullopt)) {
    answer->waitForFinished();
    return WatcherPropertyFrom(answer->reply()).toBool();
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  return WatcherProperty(bus, kHostRegistered).toBool();
}

TrayHostKind QtTrayHostProbe::Look() {
  if (StatusNotifierHost()) {
    // The atom asked for at the start is not needed: its answer is not kept waiting.
    if (std::optional<unsigned int> sent = std::exchange(atom_request_, std::nullopt))
      if (xcb_connection_t* connection = XConnection()) xcb_discard_reply(connection, *sent);
    return TrayHostKind::StatusNotifier;
  }
  if (XEmbedTray()) return TrayHostKind::XEmbed;
  return TrayHostKind::None;
}

bool QtTrayHostProbe::XEmbedTray() {
  xcb_connection_t* connection = XConnection();
  if (connection == nullptr) return false;
  if (tray_atom_ == 0) {
    xcb_intern_atom_cookie_t request{};
    if (std::optional<unsigned int> sent = std::exchange(atom_request_, std::nullopt)) {
      request.sequence = *sent;
    } else {
      request = RequestTrayAtom(connection);
    }
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, request, nullptr);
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
