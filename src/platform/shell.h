#pragma once
// The desktop shell: opening folders, files and links.
#include <cstdint>
#include <string>

namespace koropon {

enum class ShellVerb {
  Default,  // the item's default action
  Open,     // the "open" verb
  Explore,  // the two-pane explorer view of a folder
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Hands `target` to the shell with `verb`; returns the shell's result (> 32 accepted on
  // Windows, 0 when the shell could not be reached).
  virtual std::int32_t Execute(ShellVerb verb, const std::u16string& target) = 0;
  // Opens one of the shell's own folders by its special-folder number: 3 the Control Panel
  // (the desktop's settings), 10 the Recycle Bin (the trash).
  virtual void OpenShellFolder(std::int16_t folder) = 0;
};

}  // namespace koropon
