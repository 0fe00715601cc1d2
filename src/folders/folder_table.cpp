// The folder table: the paths of the folder menu's entries, built afresh for every click.
#include "folders/folder_commands.h"
#include "text/path_text.h"

namespace koropon {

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
  for (const FolderEntry& entry : kFolderEntries) {
    std::u16string& path = paths[static_cast<std::size_t>(entry.index)];
    switch (entry.source) {
      case FolderSource::Windows:
        path = ports_.folders.WindowsFolder();
        break;
      case FolderSource::System:
        path = ports_.folders.SystemFolder();
        break;
      case FolderSource::Temp:
        path = ports_.folders.TempFolder();
        break;
      case FolderSource::Special:
        path = ports_.folders.SpecialFolder(entry.special);
        break;
      case FolderSource::Custom:
        path =
            store_.ReadIniString(kSectionFolders, CustomFolderKey(entry.custom), kNormalIni, u"");
        break;
      case FolderSource::Program:
        path = app_.program_dir;
        break;
      case FolderSource::Clipboard:
        if (chosen == entry.index)
          path = ClipboardFolder(ports_.clipboard.GetText(), app_.separator);
        break;
    }
  }
  return paths;
}

}  // namespace koropon
