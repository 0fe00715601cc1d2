#pragma once
// The system's folders and the shell's special folders.
#include <cstdint>
#include <string>

namespace koropon {

// The shell's special folders the folder menu opens.
enum class KnownFolder : std::uint8_t { Documents, Favorites, Startup, Fonts, SendTo };

class SystemFolders {
 public:
  virtual ~SystemFolders() = default;
  // Each lookup gives the folder's path as the system reports it, or empty text.
  virtual std::u16string WindowsFolder() = 0;
  virtual std::u16string SystemFolder() = 0;
  virtual std::u16string TempFolder() = 0;  // ends with the separator
  virtual std::u16string SpecialFolder(KnownFolder folder) = 0;
  // False where this system has no such folder at all (its menu entry is then greyed out).
  virtual bool HasSpecialFolder(KnownFolder /*folder*/) { return true; }
};

}  // namespace koropon
