#pragma once
// The settings file through the Windows profile functions. Every name, including the file's
// own path, goes to the wide functions. The file stays in the ANSI code page, so settings
// files of earlier versions keep working byte for byte, until a write holds text that code
// page cannot hold exactly: the file then moves to the functions' Unicode form (UTF-16LE
// with a byte-order mark), which they keep from then on.
#include "platform/profile.h"

namespace koropon {

class Win32Profile : public Profile {
 public:
  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;
  // Writes through a copy beside the file that replaces it in one step, so the file is
  // always whole: its old state or its new one. A value holding CR or LF is refused: it
  // would add lines to the file.
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;
};

}  // namespace koropon
