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

// The entries of one row: the members of a menu array, or the single entry.
void AddEntries(std::vector<MenuEntry>& e, const CommandRow& row) {
  switch (row.command) {
    case Command::OpenFolder:
      for (const FolderEntry& entry : kFolderEntries)
        e.push_back(Member(row.name, entry.index,
                           entry.caption != nullptr
                               ? std::u16string(entry.caption)
                               : CustomFolderCaption(entry.custom, u"", u'\\')));
      return;
    case Command::OpenShellFolder:
      e.push_back(Member(row.name, kShellFolderControlPanel, u"コントロールパネルを開く"));
      e.push_back(Member(row.name, kShellFolderRecycleBin, u"ごみ箱を開く"));
      return;
    case Command::ChooseCustomFolder:
      for (int n = 1; n <= kCustomFolderCount; ++n)
        e.push_back(
            Member(row.name, SettingsIndexOfCustom(n), CustomSettingsCaption(n, u"", u'\\')));
      return;
    default:
      e.push_back(Single(row.name, row.caption));
      e.back().checkable = row.option_key != nullptr;
      return;
  }
}

}  // namespace

const CommandRow* FindCommand(const std::u16string& name) {
  for (const CommandRow& row : kCommandTable)
    if (row.name == name) return &row;
  return nullptr;
}

Menu MakeMenu(TrayMenu which) {
  Menu menu{which == TrayMenu::Folder ? kFolderMenuName : kSettingsMenuName, {}};
  for (const CommandRow& row : kCommandTable)
    if (row.menu == which) AddEntries(menu.entries, row);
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
