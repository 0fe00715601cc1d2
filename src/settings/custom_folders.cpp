/*
 * Settings-menu commands that take a current value, get a new one from the picker or by negation,
 * and write it through the store, whose result decides what the caller shows.
 */
#include "settings/custom_folders.h"

#include "folders/folder_entries.h"

namespace koropon {

std::u16string BrowseForFolder(FolderPicker& picker, const std::u16string& current,
                               const std::u16string& title) {
  std::optional<std::u16string> chosen = picker.Browse(title);
  return chosen ? *std::move(chosen) : current;
}

CustomFolders::CustomFolders(SettingsStore& store, FolderPicker& picker)
    : store_(store), picker_(picker) {}

std::optional<std::u16string> CustomFolders::Choose(int n) {
  // The tray menus can call this again while Browse below is still running; the flag turns that
  // nested call away before it touches the store.
  if (picker_open_ || !IsCustomFolder(n)) return std::nullopt;
  const std::u16string key = CustomFolderKey(n);
  const std::u16string current = store_.ReadIniString(kSectionFolders, key, u"");
  std::u16string chosen;
  {
    // Cleared however the picker returns.
    struct OpenFlag {
      bool& open;
      explicit OpenFlag(bool& flag) : open(flag) { open = true; }
      ~OpenFlag() { open = false; }
    } flag(picker_open_);
    chosen = BrowseForFolder(picker_, current, kPickerTitle);
  }
  return store_.WriteIniString(kSectionFolders, key, chosen);
}

bool ToggleOption(SettingsStore& store, bool mark, const std::u16string& key) {
  const bool stored = store.WriteIniBoolean(kSectionFolders, key, !mark);
  // With `mark` false, true is written and returned even if the write was refused; only after a
  // write that gave up does the store's value count, which may still be false.
  return store.LastWriteGaveUp() ? stored : !mark;
}

}  // namespace koropon
