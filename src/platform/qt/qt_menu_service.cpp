#include "platform/qt/qt_menu_service.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace koropon {

namespace {

// Only while a start given a request waits for a tray.
constexpr int kDockPollMs = 100;
// A live instance answers at once; one that takes longer is hung, and the caller goes on as
// though none answered.
constexpr int kCallTimeoutMs = 2000;

const char* MethodFor(TrayMenu request) {
  return request == TrayMenu::Folder ? "ShowFolderMenu" : "ShowSettingsMenu";
}

}  // namespace

bool QtMenuChannel::Send(TrayMenu request) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QString::fromLatin1(kMenuServiceName), QString::fromLatin1(kMenuServicePath),
      QString::fromLatin1(kMenuServiceInterface), QString::fromLatin1(MethodFor(request)));
  // Without a running instance the bus must not try to start one: this start does that.
  call.setAutoStartService(false);
  return bus.call(call, QDBus::Block, kCallTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

QtMenuService::QtMenuService(std::function<void(TrayMenu)> pop) : pop_(std::move(pop)) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  if (!bus.registerObject(QString::fromLatin1(kMenuServicePath), this,
                          QDBusConnection::ExportAllSlots))
    return;
  registered_ = bus.registerService(QString::fromLatin1(kMenuServiceName));
  if (!registered_) bus.unregisterObject(QString::fromLatin1(kMenuServicePath));
}

QtMenuService::~QtMenuService() {
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(QString::fromLatin1(kMenuServiceName));
  bus.unregisterObject(QString::fromLatin1(kMenuServicePath));
}

void QtMenuService::PopWhenDocked(TrayMenu request, std::function<bool()> docked) {
  if (docked()) {
    pop_(request);
    return;
  }
  dock_poll_.setInterval(kDockPollMs);
  QObject::disconnect(&dock_poll_, nullptr, this, nullptr);
  QObject::connect(&dock_poll_, &QTimer::timeout, this, [this, request, docked] {
    if (!docked()) return;
    dock_poll_.stop();
    pop_(request);
  });
  dock_poll_.start();
}

void QtMenuService::ShowFolderMenu() { pop_(TrayMenu::Folder); }
void QtMenuService::ShowSettingsMenu() { pop_(TrayMenu::Settings); }

}  // namespace koropon
