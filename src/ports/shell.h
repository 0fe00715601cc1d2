#pragma once
// The desktop shell: opening folders, files and links.
#include <cstddef>
#include <cstdint>
#include <string>

namespace koropon {

enum class ShellVerb {
  Default,  // the item's default action
  Open,     // the "open" verb
  Explore,  // the two-pane explorer view of a folder
};

// The shell's own folders the folder menu opens. The values are the shell's special-folder
// numbers, which the folder menu also uses as the entries' indexes.
enum class ShellFolder : std::int16_t {
  ControlPanel = 3,  // the desktop's settings
  RecycleBin = 10,   // the trash
};

// Said at the tray icon when the shell or the desktop refused to open something (no program
// for it, no opener, an opener that failed); what could not be opened follows on a line of
// its own, cut to the first kRefusedTargetLimit characters.
inline constexpr char16_t kOpenRefusedMessage[] = u"次の項目を開けませんでした。";
inline constexpr std::size_t kRefusedTargetLimit = 120;

class Shell {
 public:
  virtual ~Shell() = default;
  // Hands `target` to the shell with `verb`; true when the shell took the request.
  virtual bool Execute(ShellVerb verb, const std::u16string& target) = 0;
  // Opens one of the shell's own folders.
  virtual void OpenShellFolder(ShellFolder folder) = 0;
};

}  // namespace koropon
