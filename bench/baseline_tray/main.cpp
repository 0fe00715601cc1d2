// The reference for the start-up and memory benchmarks: the smallest Qt program that puts an
// icon in the notification area, and on a right click pops up the same folder menu as the
// program does, through the same code (so the menu's own cost is on both sides).
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/qt/qt_menu_host.h"
#include "tray/menus.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::yellow);
  QSystemTrayIcon tray{QIcon(pixmap)};
  tray.setToolTip(QStringLiteral("baseline"));
  koropon::QtMenuHost menus;
  QObject::connect(&tray, &QSystemTrayIcon::activated,
                   [&menus](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::Context) menus.Popup(koropon::MakeFolderMenu());
                   });
  tray.show();
  return app.exec();
}
