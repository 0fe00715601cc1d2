#pragma once
// The system's folders and the shell's special folders.
#include <cstdint>
#include <string>

namespace koropon {

// Shell special-folder numbers the folder menu uses.
inline constexpr std::uint8_t kFolderPersonal = 5;
inline constexpr std::uint8_t kFolderFavorites = 6;
inline constexpr std::uint8_t kFolderStartup = 7;
inline constexpr std::uint8_t kFolderSendTo = 9;
inline constexpr std::uint8_t kFolderFonts = 20;

class SystemFolders {
 public:
  virtual ~SystemFolders() = default;
  // Each lookup gives the folder's path as the system reports it, or empty text.
  virtual std::u16string WindowsFolder() = 0;
  virtual std::u16string SystemFolder() = 0;
  virtual std::u16string TempFolder() = 0;  // ends with the separator
  virtual std::u16string SpecialFolder(std::uint8_t folder) = 0;
  // False where this system has no such folder at all (its menu entry is then greyed out).
  virtual bool HasSpecialFolder(std::uint8_t /*folder*/) { return true; }
};

}  // namespace koropon
