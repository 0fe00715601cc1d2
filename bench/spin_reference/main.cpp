// The reference for the CPU cost of a folder command's pause: a tray program whose click
// shows another image, spins the event pump for one second (processEvents in a loop until
// the deadline, as a pump without an event wait does) and shows the first image again.
#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

constexpr qint64 kPauseMs = 1000;

QIcon Filled(Qt::GlobalColor color) {
  QPixmap pixmap(32, 32);
  pixmap.fill(color);
  return QIcon(pixmap);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QIcon normal = Filled(Qt::yellow), busy = Filled(Qt::darkBlue);
  QSystemTrayIcon tray{normal};
  tray.setToolTip(QStringLiteral("spin reference"));
  QObject::connect(&tray, &QSystemTrayIcon::activated, [&] {
    tray.setIcon(busy);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kPauseMs) QCoreApplication::processEvents();
    tray.setIcon(normal);
  });
  tray.show();
  return app.exec();
}
