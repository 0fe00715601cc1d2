#include "tray/menus.h"

#include <algorithm>
#include <utility>

#include "text/path_text.h"

namespace koropon {

namespace {

char16_t Digit(int n) { return static_cast<char16_t>(u'0' + n); }

// A caption shows this much of a custom folder's leaf name: a hand-edited value of
// megabytes must not reach the native menu at every popup.
constexpr std::size_t kCaptionLeafLimit = 64;

std::u16string CaptionLeaf(const std::u16string& path, char16_t separator) {
  return Shortened(LeafName(path, separator), kCaptionLeafLimit);
}

MenuEntry Member(const char16_t* name, std::int16_t index, std::u16string caption) {
  return MenuEntry{name, index, std::move(caption)};
}

MenuEntry Single(const char16_t* name, const char16_t* caption) {
  return MenuEntry{name, std::nullopt, caption};
}

MenuEntry Option(const char16_t* name) {
  MenuEntry entry = Single(name, name);
  entry.checkable = true;
  return entry;
}

}  // namespace

Menu MakeFolderMenu() {
  Menu menu{kFolderMenuName, {}};
  auto& e = menu.entries;
  for (const FolderEntry& entry : kFolderEntries)
    e.push_back(Member(kEntryFolder, entry.index,
                       entry.caption != nullptr ? std::u16string(entry.caption)
                                                : CustomFolderCaption(entry.custom, u"", u'\\')));
  e.push_back(Single(kEntryFolderLine, u"-"));
  e.push_back(Member(kEntryShellFolder, kShellFolderControlPanel, u"コントロールパネルを開く"));
  e.push_back(Member(kEntryShellFolder, kShellFolderRecycleBin, u"ごみ箱を開く"));
  return menu;
}

Menu MakeSettingsMenu() {
  Menu menu{kSettingsMenuName, {}};
  auto& e = menu.entries;
  for (int n = 1; n <= kCustomFolderCount; ++n)
    e.push_back(
        Member(kEntryCustomFolder, SettingsIndexOfCustom(n), CustomSettingsCaption(n, u"", u'\\')));
  e.push_back(Option(kEntryExplorer));
  e.push_back(Option(kEntryCopyPath));
  e.push_back(Option(kEntryAlwaysOpen));
  e.push_back(Single(kEntrySettingsLine, u"-"));
  e.push_back(Single(kEntryHelp, kEntryHelp));
  e.push_back(Single(kEntryAbout, kEntryAbout));
  e.push_back(Single(kEntryExit, kEntryExit));
  return menu;
}

const MenuEntry* FindEntry(const Menu& menu, const std::u16string& name,
                           std::optional<std::int16_t> index) {
  const auto it = std::find_if(menu.entries.begin(), menu.entries.end(), [&](const MenuEntry& e) {
    return e.name == name && e.index == index;
  });
  return it == menu.entries.end() ? nullptr : &*it;
}

MenuEntry* FindEntry(Menu& menu, const std::u16string& name, std::optional<std::int16_t> index) {
  return const_cast<MenuEntry*>(FindEntry(static_cast<const Menu&>(menu), name, index));
}

std::u16string CustomFolderCaption(int n, const std::u16string& path, char16_t separator) {
  const std::u16string leaf = CaptionLeaf(path, separator);
  return (leaf.empty() ? u"未設定" + std::u16string(1, Digit(n)) : leaf) + u"[任意設定]";
}

std::u16string CustomSettingsCaption(int n, const std::u16string& path, char16_t separator) {
  const std::u16string leaf = CaptionLeaf(path, separator);
  return (leaf.empty() ? u"任意フォルダ" + std::u16string(1, Digit(n)) : leaf) + u"[設定/変更]";
}

void ApplyCaptionRule(Menu& folder_menu, Menu& settings_menu, int n, const std::u16string& path,
                      char16_t separator) {
  if (!IsCustomFolder(n)) return;
  if (MenuEntry* entry = FindEntry(folder_menu, kEntryFolder, FolderIndexOfCustom(n)))
    entry->caption = CustomFolderCaption(n, path, separator);
  if (MenuEntry* entry = FindEntry(settings_menu, kEntryCustomFolder, SettingsIndexOfCustom(n)))
    entry->caption = CustomSettingsCaption(n, path, separator);
}

std::u16string NativeMenuText(const std::u16string& caption, MenuTextForm form) {
  std::u16string text;
  text.reserve(caption.size() + 2);
  bool first_ampersand = true;
  for (const char16_t c : caption) {
    if (c >= u'\t' && c <= u'\r') {
      text += u' ';  // whitespace, as a file manager shows it
    } else if (c < 0x20) {
      text += static_cast<char16_t>(0x2400 + c);  // ␀ to ␟
    } else if (c == 0x7F) {
      text += u'\u2421';  // ␡
    } else if (c == u'&') {
      // Qt's and Win32's "&&" is one "&". Qt exports only the first "&" of a text, as "_";
      // doubled, it becomes "_&" there, which a host shows as "&" (its access key, underlined
      // at most while Alt is held); the others pass as they are, and a dbusmenu label shows
      // "&" as itself.
      const bool doubled = form != MenuTextForm::QtExported || first_ampersand;
      text += doubled ? u"&&" : u"&";
      first_ampersand = false;
    } else if (c == u'_' && form == MenuTextForm::QtExported) {
      text += u"__";  // a dbusmenu label's "__" is one "_"
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace koropon
