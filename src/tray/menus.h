#pragma once
// The folder menu めいん and the settings menu めにゅー, entry by entry in one command
// table, and the rules that fill in their captions and check marks.
#include <cstdint>
#include <optional>
#include <string>

#include "folders/folder_commands.h"
#include "folders/folder_entries.h"
#include "ports/menu_model.h"
#include "ports/shell.h"
#include "settings/settings_store.h"

namespace koropon {

// Menu and entry names; a click comes back as (entry name, index).
inline constexpr char16_t kFolderMenuName[] = u"めいん";
inline constexpr char16_t kSettingsMenuName[] = u"めにゅー";
inline constexpr char16_t kEntryFolder[] = u"ころぽん";    // the folder entries, by index
inline constexpr char16_t kEntryFolderLine[] = u"P1";      // separator
inline constexpr char16_t kEntryShellFolder[] = u"開く";   // the shell folders
inline constexpr char16_t kEntryCustomFolder[] = u"設定";  // custom folder n at n - 1
inline constexpr char16_t kEntryExplorer[] = u"エクスプローラで開く";
inline constexpr char16_t kEntryCopyPath[] = u"フルパスをコピー";
inline constexpr char16_t kEntryAlwaysOpen[] = u"いつでもフォルダを開く";
inline constexpr char16_t kEntrySettingsLine[] = u"B";  // separator
inline constexpr char16_t kEntryHelp[] = u"へるぷ";
inline constexpr char16_t kEntryAbout[] = u"情報";
inline constexpr char16_t kEntryExit[] = u"終了";

// Shell-folder entries: each index is also the shell's number of that folder.
inline constexpr auto kShellFolderControlPanel =
    static_cast<std::int16_t>(ShellFolder::ControlPanel);
inline constexpr auto kShellFolderRecycleBin = static_cast<std::int16_t>(ShellFolder::RecycleBin);

// What choosing an entry runs.
enum class Command {
  None,                // a separator
  OpenFolder,          // the folder command of the folder entry at the index
  OpenShellFolder,     // the shell folder at the index
  ChooseCustomFolder,  // the custom-folder command of custom folder index + 1
  ToggleOption,        // the option's mark turned over and stored
  OpenHelp,
  ShowAbout,
  Exit,
};

// One row of the command table: an entry of one of the two menus, or a menu array whose
// members the folder entries (kFolderEntries), the shell folders or the custom folders give.
struct CommandRow {
  TrayMenu menu;
  const char16_t* name;
  Command command;
  const char16_t* caption = nullptr;     // a single entry's caption
  const char16_t* option_key = nullptr;  // an option's settings key in the section フォルダ
  bool OptionMarks::*mark = nullptr;     // where an option's mark goes for a folder command
};

// Both menus, in the order they show: the menus are built from this, a click is routed by
// it, and the options' marks are read, stored and handed on by it.
inline constexpr CommandRow kCommandTable[] = {
    {TrayMenu::Folder, kEntryFolder, Command::OpenFolder},
    {TrayMenu::Folder, kEntryFolderLine, Command::None, u"-"},
    {TrayMenu::Folder, kEntryShellFolder, Command::OpenShellFolder},
    {TrayMenu::Settings, kEntryCustomFolder, Command::ChooseCustomFolder},
    {TrayMenu::Settings, kEntryExplorer, Command::ToggleOption, kEntryExplorer, kKeyExplorer,
     &OptionMarks::explorer},
    {TrayMenu::Settings, kEntryCopyPath, Command::ToggleOption, kEntryCopyPath, kKeyCopyPath,
     &OptionMarks::copy_path},
    {TrayMenu::Settings, kEntryAlwaysOpen, Command::ToggleOption, kEntryAlwaysOpen, kKeyAlwaysOpen,
     &OptionMarks::always_open},
    {TrayMenu::Settings, kEntrySettingsLine, Command::None, u"-"},
    {TrayMenu::Settings, kEntryHelp, Command::OpenHelp, kEntryHelp},
    {TrayMenu::Settings, kEntryAbout, Command::ShowAbout, kEntryAbout},
    {TrayMenu::Settings, kEntryExit, Command::Exit, kEntryExit},
};

// The row of the entry or menu array named `name`, or null.
const CommandRow* FindCommand(const std::u16string& name);

// Settings-menu index of custom folder n (its folder-menu index: FolderIndexOfCustom).
inline constexpr std::int16_t SettingsIndexOfCustom(int n) {
  return static_cast<std::int16_t>(n - 1);
}

// The menus as designed, from the command table: custom-folder captions in their unset
// form, no check marks, every entry enabled.
Menu MakeMenu(TrayMenu which);
inline Menu MakeFolderMenu() { return MakeMenu(TrayMenu::Folder); }
inline Menu MakeSettingsMenu() { return MakeMenu(TrayMenu::Settings); }

// The entry (name, index) of `menu`, or null.
MenuEntry* FindEntry(Menu& menu, const std::u16string& name,
                     std::optional<std::int16_t> index = std::nullopt);
const MenuEntry* FindEntry(const Menu& menu, const std::u16string& name,
                           std::optional<std::int16_t> index = std::nullopt);

// The captions of custom folder n made from its stored path: the leaf name (its first
// 64 characters and "…" when longer) followed by [任意設定] in the folder menu and
// [設定/変更] in the settings menu; an empty leaf gives 未設定n[任意設定] and
// 任意フォルダn[設定/変更].
std::u16string CustomFolderCaption(int n, const std::u16string& path, char16_t separator);
std::u16string CustomSettingsCaption(int n, const std::u16string& path, char16_t separator);
// Sets both captions of custom folder n, the folder menu's first.
void ApplyCaptionRule(Menu& folder_menu, Menu& settings_menu, int n, const std::u16string& path,
                      char16_t separator);

// The menu formats a caption is handed to, each with characters of its own meaning.
enum class MenuTextForm {
  QtAction,    // a QAction's text: "&" marks an access key, a tab starts the shortcut text
  Win32Item,   // a Win32 menu item: "&" marks an access key, a tab or backspace aligns
  QtExported,  // a QAction's text that Qt exports as a dbusmenu label: "_" marks an access
               // key there, and Qt turns the first "&" of the text into that "_"
};

// The text that makes a menu of `form` show `caption` exactly as it is: "&" and "_" as
// themselves. A control character (a folder name may hold them on Linux, a hand-edited
// settings file on either system) is never alignment or a second line: a tab, a line
// break and the other whitespace controls show as a space, the others as their visible
// symbol (U+2400 onwards).
std::u16string NativeMenuText(const std::u16string& caption, MenuTextForm form);

}  // namespace koropon
