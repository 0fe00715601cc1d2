#pragma once
// The settings file through the portable engine, for builds without the Windows profile
// functions: UTF-8 text, read whole on every call, replaced atomically on every write.
#include <chrono>
#include <set>
#include <string>

#include "platform/profile.h"
#include "settings/profile_engine.h"

namespace koropon {

class FileProfile : public Profile {
 public:
  // A temporary file that a killed writer left behind is removed by the first write of a
  // later one when it is older than `stale_after`; a younger one may still be another
  // writer's, about to be renamed.
  explicit FileProfile(ProfileDialect dialect = {},
                       std::chrono::seconds stale_after = std::chrono::minutes(1));

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;

  // The new content goes to a temporary file in the same directory (".<name>.<16 hex
  // digits>.tmp", with the old file's permissions), which is written, flushed, closed,
  // checked and then renamed over the old file. A write that fails (no directory, a file
  // that cannot be written, no room, a read-only file system, a refused value) returns
  // false and leaves the old file exactly as it was, with no temporary file behind.
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;

 private:
  ProfileEngine engine_;
  std::chrono::seconds stale_after_;
  std::set<std::u16string> swept_;  // files whose directory this profile has cleaned
};

}  // namespace koropon
