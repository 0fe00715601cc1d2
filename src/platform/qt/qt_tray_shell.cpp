#include "platform/qt/qt_tray_shell.h"

#include <malloc.h>

#include <QAction>
#include <QMetaObject>

#include "platform/qt/qt_display_check.h"
#include "platform/qt/qt_menu_host.h"
#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

// After a command, the memory it freed goes back to the system. The allocator keeps freed
// pieces for reuse, and in a program that runs for weeks the few it cannot reuse (between
// pieces still in use) add up, a few hundred bytes a command; handing them back keeps the
// resident memory where it was. It takes well under a millisecond for this program's heap.
void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace

bool CanPopupAtPointer() { return !OnWaylandPlatform(); }

QtTrayShell::QtTrayShell(ProgramEvents& program) : program_(program) {}

QMenu& QtTrayShell::ExportedMenu() {
  if (exported_) return *exported_;
  exported_ = std::make_unique<QMenu>();
  settings_ = std::make_unique<QMenu>();
  const Menu& folder_menu = program_.MenuNow(TrayMenu::Folder);
  const Menu& settings_menu = program_.MenuNow(TrayMenu::Settings);
  BuildQMenu(folder_menu, *exported_, MenuTextForm::QtExported);
  exported_->addSeparator();
  BuildQMenu(settings_menu, *settings_, MenuTextForm::QtExported);
  settings_->setTitle(ToQString(kSettingsSubmenuCaption));
  exported_->addMenu(settings_.get());
  ConnectChoices(folder_menu, *exported_);
  ConnectChoices(settings_menu, *settings_);
  // Once a menu is exported, Qt reports no right click: what must be fresh when the host
  // shows the menu is refreshed as it is about to show.
  QObject::connect(exported_.get(), &QMenu::aboutToShow, &queue_, [this] { Refresh(); });
  QObject::connect(settings_.get(), &QMenu::aboutToShow, &queue_, [this] { Refresh(); });
  return *exported_;
}

void QtTrayShell::ConnectChoices(const Menu& menu, QMenu& built) {
  for (QAction* action : built.actions()) {
    const std::optional<MenuChoice> choice = ChoiceForAction(menu, action);
    if (!choice) continue;
    // The host's click arrives inside its D-Bus call; the command runs after the reply.
    QObject::connect(action, &QAction::triggered, &queue_, [this, c = *choice] {
      QMetaObject::invokeMethod(
          &queue_,
          [this, c] {
            program_.EntryChosen(c);
            Refresh();
            ReturnFreedMemory();
          },
          Qt::QueuedConnection);
    });
  }
}

void QtTrayShell::RequestMenu(TrayMenu which) {
  QMetaObject::invokeMethod(
      &queue_,
      [this, which] {
        program_.MenuAsked(which);
        Refresh();
        ReturnFreedMemory();
      },
      Qt::QueuedConnection);
}

void QtTrayShell::Refresh() {
  if (!exported_) return;
  // Greyed entries follow the disk: decided afresh whenever the host shows the menu.
  RefreshQMenu(program_.MenuNow(TrayMenu::Folder), *exported_);
  RefreshQMenu(program_.MenuNow(TrayMenu::Settings), *settings_);
}

}  // namespace koropon
