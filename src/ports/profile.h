#pragma once
// The platform's private-profile (INI) functions: one value of one key, read or written.
#include <string>

namespace koropon {

class Profile {
 public:
  virtual ~Profile() = default;
  // The whole stored value of `key` in `section` of `file`; empty when the file, the section
  // or the key is missing or the value is empty.
  virtual std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                                    const std::u16string& file) = 0;
  // Stores `value` (section and file are created when missing). False when nothing was
  // written; the file is then as it was.
  virtual bool WriteString(const std::u16string& section, const std::u16string& key,
                           const std::u16string& value, const std::u16string& file) = 0;
  // After a WriteString that returned false: whether it gave up because another program kept
  // changing the file (saving it) for all the time a write may take, rather than being
  // refused. The same write may land a moment later.
  virtual bool GaveUp() const { return false; }
  // Why the last WriteString that returned false wrote nothing, where the profile knows more
  // than that it failed (a settings file it refuses to write through); empty otherwise.
  virtual std::u16string WriteRefusal() const { return {}; }
};

}  // namespace koropon
