#pragma once
// The commands of the folder menu and the help entry.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "folders/folder_check.h"
#include "folders/folder_entries.h"
#include "settings/settings_store.h"
#include "tray/application.h"

namespace koropon {

using FolderPaths = std::array<std::u16string, kFolderCount>;

// The three option marks as they stand at the moment of a click.
struct OptionMarks {
  bool explorer = false;     // エクスプローラで開く
  bool copy_path = false;    // フルパスをコピー
  bool always_open = false;  // いつでもフォルダを開く
};

// The notification for a folder the open check refused: the reason and the path (its first
// 120 characters), or that there was no folder at all.
std::u16string RefusalMessage(const std::u16string& path, FolderAnswer answer);

class FolderCommands {
 public:
  FolderCommands(const AppContext& app, SettingsStore& store, Ports ports);

  // The paths of all entries for a click on entry `chosen`, in index order, afresh. The
  // clipboard is read only when its own entry is chosen: no other entry waits for a
  // clipboard owner; the clipboard entry stays empty otherwise.
  // `on_chosen` gets the chosen entry's path as soon as it is made, while the others are
  // still being made.
  FolderPaths BuildFolderPaths(
      std::int16_t chosen, const std::function<void(const std::u16string&)>& on_chosen = nullptr);
  // The folder command for entry `index` of the folder menu.
  void OpenFolder(std::int16_t index, const OptionMarks& marks);
  // The shell-folder entry `index`: the Control Panel or the Recycle Bin; other indexes do
  // nothing.
  void OpenShellFolder(std::int16_t index);
  // Opens お読み.txt in the program directory.
  void OpenHelp();
  // The tray icon is gone for good (exit): a folder command still pausing must not bring
  // its image back.
  void ReleaseTray() { tray_released_ = true; }

 private:
  // Whether the copy step puts `path`, entry `index`'s, on the clipboard.
  bool IsPathToCopy(std::int16_t index, const std::u16string& path) const;

  const AppContext& app_;
  SettingsStore& store_;
  Ports ports_;
  bool tray_released_ = false;
};

}  // namespace koropon
