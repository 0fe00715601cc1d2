// The folder table: the fourteen paths of the folder menu, built afresh for every click.
#include "folders/folder_commands.h"
#include "text/path_text.h"

namespace koropon {

namespace {

// Special-folder numbers of entries 3..7, in index order.
constexpr std::uint8_t kSpecialFolders[] = {kFolderPersonal, kFolderFavorites, kFolderStartup,
                                            kFolderFonts, kFolderSendTo};

}  // namespace

std::u16string ClipboardFolder(const std::u16string& clipboard_text, char16_t separator) {
  std::u16string text;
  text.reserve(clipboard_text.size());
  for (char16_t c : clipboard_text)
    if (c != u'"') text.push_back(c);
  // A dot after the last separator marks the last segment as a file name.
  const auto p = static_cast<std::size_t>(FindLast(text, std::u16string(1, separator)));
  if (text.find(u'.', p) != std::u16string::npos) return ParentPath(text, separator);
  return text;
}

FolderPaths FolderCommands::BuildFolderPaths(std::int16_t chosen) {
  FolderPaths paths;
  paths[0] = ports_.folders.WindowsFolder();
  paths[1] = ports_.folders.SystemFolder();
  paths[2] = ports_.folders.TempFolder();
  std::size_t i = 3;
  for (std::uint8_t folder : kSpecialFolders) paths[i++] = ports_.folders.SpecialFolder(folder);
  for (int n = 1; n <= 4; ++n)
    paths[i++] = store_.ReadIniString(kSectionFolders, CustomFolderKey(n), kNormalIni, u"");
  paths[12] = app_.program_dir;
  if (chosen == kClipboardFolderIndex)
    paths[kClipboardFolderIndex] = ClipboardFolder(ports_.clipboard.GetText(), app_.separator);
  return paths;
}

}  // namespace koropon
