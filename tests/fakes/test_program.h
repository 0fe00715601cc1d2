#pragma once
// The main window's logic on fake ports: the program as the tests start it.
#include <string>

#include "fakes/fake_ports.h"
#include "tray/main_window.h"
#include "tray/menus.h"

namespace koropon::testing {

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
};

}  // namespace koropon::testing
