#pragma once
// The settings file through the Windows profile functions, in the ANSI code page, so that
// settings files written by earlier versions keep working.
#include "platform/profile.h"

namespace koropon {

class Win32Profile : public Profile {
 public:
  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;
  // A value holding CR or LF is refused: it would add lines to the file.
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;
};

}  // namespace koropon
