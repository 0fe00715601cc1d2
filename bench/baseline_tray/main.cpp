// The reference for the start-up and memory benchmark: the smallest Qt program that puts an
// icon in the notification area and does nothing else.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::yellow);
  QSystemTrayIcon tray{QIcon(pixmap)};
  tray.setToolTip(QStringLiteral("baseline"));
  tray.show();
  return app.exec();
}
