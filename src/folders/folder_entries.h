#pragma once
// The entries of the folder menu, once: their indexes, captions, what each opens and which
// can be greyed. The folder table, the greying and the menu are all built from this list.
#include <algorithm>
#include <array>
#include <cstdint>

#include "ports/system_folders.h"

namespace koropon {

// Where an entry's folder comes from.
enum class FolderSource {
  Windows,    // the Windows folder
  System,     // the system folder
  Temp,       // the temporary folder
  Special,    // a shell special folder, `special`
  Custom,     // custom folder `custom` (1..), stored in the settings file
  Program,    // the program's own folder
  Clipboard,  // the folder of the path on the clipboard
};

struct FolderEntry {
  std::int16_t index;       // the entry's index in the folder menu
  const char16_t* caption;  // null for a custom folder: its caption is made from its path
  FolderSource source;
  KnownFolder special = {};  // Special: which of the shell's folders
  int custom = 0;            // Custom: the folder's number n
  bool greyable = false;     // greyed out where the system has no such folder
};

inline constexpr std::array<FolderEntry, 14> kFolderEntries = {{
    {0, u"Windowsフォルダ", FolderSource::Windows},
    {1, u"Systemフォルダ", FolderSource::System},
    {2, u"Temporaryフォルダ", FolderSource::Temp},
    {3, u"My Documents", FolderSource::Special, KnownFolder::Documents, 0, true},
    {4, u"おきにいり", FolderSource::Special, KnownFolder::Favorites, 0, true},
    {5, u"スタートアップ", FolderSource::Special, KnownFolder::Startup, 0, true},
    {6, u"FONTS", FolderSource::Special, KnownFolder::Fonts, 0, true},
    {7, u"SendTo", FolderSource::Special, KnownFolder::SendTo, 0, true},
    {8, nullptr, FolderSource::Custom, {}, 1},
    {9, nullptr, FolderSource::Custom, {}, 2},
    {10, nullptr, FolderSource::Custom, {}, 3},
    {11, nullptr, FolderSource::Custom, {}, 4},
    {12, u"このフォルダ", FolderSource::Program},
    {13, u"クリップボードにコピーされたフォルダ", FolderSource::Clipboard},
}};

inline constexpr int kFolderCount = static_cast<int>(kFolderEntries.size());

// The folder table is indexed by entry index, and custom folder n is the n-th custom entry.
inline constexpr bool FolderEntriesInOrder() {
  int custom = 0;
  for (std::size_t i = 0; i < kFolderEntries.size(); ++i) {
    if (kFolderEntries[i].index != static_cast<std::int16_t>(i)) return false;
    if (kFolderEntries[i].source == FolderSource::Custom && kFolderEntries[i].custom != ++custom)
      return false;
  }
  return true;
}
static_assert(FolderEntriesInOrder());
inline constexpr int kCustomFolderCount = static_cast<int>(
    std::count_if(kFolderEntries.begin(), kFolderEntries.end(),
                  [](const FolderEntry& e) { return e.source == FolderSource::Custom; }));
inline constexpr std::int16_t kClipboardFolderIndex =
    std::find_if(kFolderEntries.begin(), kFolderEntries.end(), [](const FolderEntry& e) {
      return e.source == FolderSource::Clipboard;
    })->index;

// True for the number n of a custom folder (1..kCustomFolderCount).
inline constexpr bool IsCustomFolder(int n) { return n >= 1 && n <= kCustomFolderCount; }

// Folder-menu index of custom folder n (1..kCustomFolderCount).
inline constexpr std::int16_t FolderIndexOfCustom(int n) {
  for (const FolderEntry& e : kFolderEntries)
    if (e.source == FolderSource::Custom && e.custom == n) return e.index;
  return -1;
}

}  // namespace koropon
