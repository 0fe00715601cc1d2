#pragma once
// The main window's logic on fake ports: the program as the tests start it.
#include <string>

#include "fakes/fake_ports.h"
#include "ports/program_events.h"
#include "tray/main_window.h"
#include "tray/menus.h"

namespace koropon::testing {

// The builds' events answered by the main window alone, as the program answers them while
// the window is resident, for an adapter's test that needs no about window.
class WindowEvents final : public ProgramEvents {
 public:
  explicit WindowEvents(MainWindow& window) : window_(window) {}
  void MenuAsked(TrayMenu menu) override { window_.PopupMenu(menu); }
  void EntryChosen(const MenuChoice& choice) override { window_.Route(choice); }
  const Menu& MenuNow(TrayMenu menu) override {
    return menu == TrayMenu::Folder ? window_.RefreshFolderMenu() : window_.SettingsMenu();
  }
  void IconShown() override { window_.CountPendingLaunch(); }
  void EndAsked(EndRequest) override { window_.Unload(); }

 private:
  MainWindow& window_;
};

struct TestProgram {
  explicit TestProgram(char16_t separator = u'\\')
      : fakes(separator), window(fakes.app, fakes.ports()) {}

  // Loads the window and forgets what the load logged.
  void Start() {
    window.Load();
    fakes.log.Clear();
  }
  void Choose(const std::u16string& name, std::optional<std::int16_t> index = std::nullopt) {
    window.Route(MenuChoice{name, index});
  }
  const MenuEntry& FolderEntry(int index) const {
    return *FindEntry(window.FolderMenu(), kEntryFolder, static_cast<std::int16_t>(index));
  }
  const MenuEntry& SettingsEntry(const std::u16string& name,
                                 std::optional<std::int16_t> index = std::nullopt) const {
    return *FindEntry(window.SettingsMenu(), name, index);
  }

  FakePorts fakes;
  MainWindow window;
  WindowEvents events{window};
};

}  // namespace koropon::testing
