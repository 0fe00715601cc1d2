#include "platform/qt/qt_menu_window.h"

#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/qt/qt_menu_host.h"
#include "platform/qt/qt_text.h"
#include "tray/application.h"

namespace koropon {

namespace {

// Ends the window's loop when the window is closed, or loses the focus it was given (a
// click elsewhere, as a popup menu closes).
class WindowEnd final : public QObject {
 public:
  explicit WindowEnd(QEventLoop& loop) : loop_(loop) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        active_ = true;
        break;
      case QEvent::WindowDeactivate:
        if (active_) loop_.quit();
        break;
      case QEvent::Close:
      case QEvent::Hide:
        loop_.quit();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
  bool active_ = false;
};

}  // namespace

std::optional<MenuChoice> QtMenuWindow::Popup(const Menu& menu) {
  QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window.setWindowTitle(ToQString(kAppTitle));
  // The entries are a menu's, drawn as the desktop's style draws a menu, inside the window.
  QMenu entries(&window);
  entries.setWindowFlags(Qt::Widget);
  BuildQMenu(menu, entries);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(&entries);

  QEventLoop loop;
  std::optional<MenuChoice> chosen;
  QObject::connect(&entries, &QMenu::triggered, &loop, [&](QAction* action) {
    chosen = ChoiceForAction(menu, action);
    loop.quit();
  });
  // Escape, or an entry chosen: the menu hides itself.
  QObject::connect(&entries, &QMenu::aboutToHide, &loop, &QEventLoop::quit);
  WindowEnd end(loop);
  window.installEventFilter(&end);

  window.setFixedSize(window.sizeHint());
  window.show();
  window.activateWindow();
  entries.setFocus();
  loop.exec();
  window.removeEventFilter(&end);
  window.hide();
  return chosen;
}

}  // namespace koropon
