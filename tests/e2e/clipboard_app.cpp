// An ordinary Qt program that uses the clipboard as programs with a window do: it copies or
// pastes once its window has the focus (which a Wayland compositor requires; on X at once).
//   clipboard_app copy TEXT [TYPE]  offers TEXT as TYPE (default: text), says "copied" and
//                                   serves it until it is ended
//   clipboard_app hang TEXT         the same, then (after 0.3 s) never answers a program
//                                   that pastes
//   clipboard_app paste             prints the copied text/uri-list, else the text, and ends
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

void Act(const QString& mode, const QStringList& args) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (mode == QLatin1String("paste")) {
    const QMimeData* data = clipboard->mimeData();
    const QByteArray list = data ? data->data(QStringLiteral("text/uri-list")) : QByteArray();
    const QByteArray text = list.isEmpty() && data ? data->text().toUtf8() : list;
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
    QCoreApplication::exit(0);
    return;
  }
  auto* data = new QMimeData;
  const QString type = args.value(3, QStringLiteral("text/plain;charset=utf-8"));
  data->setData(type, args.value(2).toUtf8());
  // A copied file is also offered as text, its URI, as file managers do.
  data->setText(args.value(2).trimmed());
  clipboard->setMimeData(data);
  std::puts("copied");
  std::fflush(stdout);
  if (mode == QLatin1String("hang")) {
    // Lets the copy reach the compositor, then answers nothing more.
    QTimer::singleShot(300, [] {
      for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1);
  if (mode != QLatin1String("copy") && mode != QLatin1String("hang") &&
      mode != QLatin1String("paste"))
    return 2;
  QWidget window;
  window.setWindowTitle(QStringLiteral("clipboard-app"));
  window.resize(200, 100);
  bool done = false;
  // The window is active a moment before the keyboard's focus comes with the number a
  // Wayland compositor asks a copy to carry: the copy waits a little longer.
  QObject::connect(&app, &QGuiApplication::focusWindowChanged, [&](QWindow* focus) {
    if (focus == nullptr || done) return;
    done = true;
    QTimer::singleShot(500, [&] { Act(mode, args); });
  });
  window.show();
  // An X program needs no focus to use the clipboard.
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    done = true;
    QTimer::singleShot(0, [&] { Act(mode, args); });
  }
  return app.exec();
}
