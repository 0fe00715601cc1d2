// The reference for the start-up, memory and click benchmarks: the smallest Qt program that
// puts an icon in the notification area with the same folder menu as the program.
//
// With no argument a right click pops the menu up through the program's own code (so the
// menu's own cost is on both sides of the start-up figures). The click benchmarks take the
// stock Qt tray instead, the menu attached as the icon's context menu, which Qt pops itself
// on an XEmbed tray and exports to a status-notifier host:
//   baseline_tray stock     the folder menu;
//   baseline_tray exported  the folder menu with the settings menu as its last submenu, as
//                           the program exports it.
// In either form, choosing Windowsフォルダ opens / with Qt's default open, as the program's
// folder command does; a second argument `busy` also changes the icon's image for a second
// around the open, as the program's busy image does.
//
// Built as baseline_tray_work, with the program's own libraries, a second argument `work`
// does before the open what the program's folder command must: its busy image, then its
// whole folder table (folder_work.h), and opens the path the table gives; the icon shows
// the program's normal image.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "platform/qt/qt_menu_host.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_shell.h"
#include "tray/menus.h"
#ifdef KOROPON_FOLDER_WORK
#include "baseline_tray/folder_work.h"
#endif

namespace {

// With `busy`, the icon shows another image from just before the open until a second
// later, as the program's folder command does. With `work`, that work gives the path to open.
using Work = std::function<QString()>;
void OpenOnChoice(const koropon::Menu& model, QMenu& menu, QSystemTrayIcon& tray, bool busy,
                  const Work& work) {
  QObject::connect(&menu, &QMenu::triggered, [&model, &tray, busy, work](QAction* action) {
    const std::optional<koropon::MenuChoice> choice = koropon::ChoiceForAction(model, action);
    if (!choice || choice->name != koropon::kEntryFolder || choice->index != 0) return;
    if (work) {
      QDesktopServices::openUrl(QUrl::fromLocalFile(work()));
      return;
    }
    if (busy) {
      const QIcon normal = tray.icon();
      QPixmap other(32, 32);
      other.fill(Qt::darkYellow);
      tray.setIcon(QIcon(other));
      QTimer::singleShot(1000, &tray, [&tray, normal] { tray.setIcon(normal); });
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QStringLiteral("/")));
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool stock = argc > 1 && std::strcmp(argv[1], "stock") == 0;
  const bool exported = argc > 1 && std::strcmp(argv[1], "exported") == 0;
  const bool busy = argc > 2 && std::strcmp(argv[2], "busy") == 0;
  const bool with_work = argc > 2 && std::strcmp(argv[2], "work") == 0;
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::yellow);
  QSystemTrayIcon tray{QIcon(pixmap)};
  Work work;
#ifdef KOROPON_FOLDER_WORK
  std::optional<koropon::FolderWork> folder_work;
  if (with_work) {
    folder_work.emplace(tray, exported);
    tray.setIcon(folder_work->NormalImage());
    work = [&folder_work, &tray] {
      const QString path = folder_work->Begin(0);
      // The command's pause, then its last step.
      QTimer::singleShot(1000, &tray, [&folder_work] { folder_work->End(); });
      return path;
    };
  }
#else
  if (with_work) {
    std::fputs("baseline_tray: `work` is baseline_tray_work's\n", stderr);
    return 2;
  }
#endif
  tray.setToolTip(QStringLiteral("baseline"));
  koropon::QtMenuHost menus;
  const koropon::Menu folder_menu = koropon::MakeFolderMenu();
  // Made only for the stock forms: the start-up reference holds no more than it needs.
  koropon::Menu settings_menu;
  std::unique_ptr<QMenu> context, settings;
  if (stock || exported) {
    context = std::make_unique<QMenu>();
    koropon::BuildQMenu(folder_menu, *context);
    OpenOnChoice(folder_menu, *context, tray, busy, work);
    if (exported) {
      settings_menu = koropon::MakeSettingsMenu();
      settings = std::make_unique<QMenu>();
      context->addSeparator();
      koropon::BuildQMenu(settings_menu, *settings);
      settings->setTitle(koropon::ToQString(koropon::kSettingsSubmenuCaption));
      context->addMenu(settings.get());
    }
    tray.setContextMenu(context.get());
  } else {
    QObject::connect(&tray, &QSystemTrayIcon::activated,
                     [&menus, &folder_menu](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Context) menus.Popup(folder_menu);
                     });
  }
  tray.show();
  return app.exec();
}
