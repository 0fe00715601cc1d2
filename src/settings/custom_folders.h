#pragma once
// The commands of the settings menu that change stored settings: choosing a custom folder
// with the folder picker, and the three option toggles.
#include <cstdint>
#include <optional>
#include <string>

#include "ports/folder_picker.h"
#include "settings/settings_store.h"

namespace koropon {

inline constexpr char16_t kPickerTitle[] = u"フォルダをえらんでください";

// The folder the user chose in the picker, or `current` when the picker was cancelled.
std::u16string BrowseForFolder(FolderPicker& picker, const std::u16string& current,
                               const std::u16string& title);

class CustomFolders {
 public:
  CustomFolders(SettingsStore& store, FolderPicker& picker);

  // The custom-folder command for custom folder n: lets the user choose the folder,
  // stores it (a cancel stores the current value again) and returns what the file then
  // holds, for the captions. Nothing while a picker of this command is still open (the
  // picker is modal, but the tray menus stay reachable), and nothing for another n.
  std::optional<std::u16string> Choose(int n);

 private:
  SettingsStore& store_;
  FolderPicker& picker_;
  bool picker_open_ = false;
};

// An option toggle: stores the opposite of `mark` under `key` in the section フォルダ and
// returns the mark's new state: that opposite, also when the file cannot be written (the
// option still changes for this run). A write that gave up because another program kept
// saving the file changes nothing: the mark then shows what the file holds, which may be
// that other program's value (store.LastWriteGaveUp() tells it).
bool ToggleOption(SettingsStore& store, bool mark, const std::u16string& key);

}  // namespace koropon
