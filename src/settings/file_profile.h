#pragma once
// The settings file through the portable engine, for builds without the Windows profile
// functions: UTF-8 text, read whole on every call, replaced atomically on every write.
#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/disk.h"
#include "platform/profile.h"
#include "settings/profile_engine.h"

namespace koropon {

class FileProfile : public Profile {
 public:
  // A temporary file that a killed writer left behind is removed by the first write of a
  // later one when it is older than `stale_after`; a younger one may still be another
  // writer's, about to be renamed. `disk` makes the system calls of the write.
  explicit FileProfile(Disk& disk, ProfileDialect dialect = {},
                       std::chrono::seconds stale_after = std::chrono::minutes(1));

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;

  // The new content goes to a temporary file in the same directory (".<name>.<16 hex
  // digits>.tmp", with the old file's owner, group and permissions), which is written,
  // flushed to the disk, closed, checked and then renamed over the old file; the folder is
  // flushed after the rename. A write that fails (no directory, a file that cannot be
  // written, no room, a read-only file system, a refused value, a failed flush) returns
  // false and leaves the old file exactly as it was, with no temporary file behind.
  //
  // A settings file that is a symbolic link is written through to its target only when
  // that is a regular file of the user the program runs as, and, for root, lies inside the
  // settings file's folder. Such a write, and one to a settings file that is no regular
  // file (a FIFO, a directory), is refused with one line to `warn`.
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;

  // Where refusals are told; standard error unless set.
  void SetWarning(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }

 private:
  // The file a write replaces, or nothing when the write is refused (and told).
  std::optional<std::string> WriteTarget(const std::string& path);
  bool Replace(const std::string& target, const std::string& content, const FileFacts* old);
  void SweepStaleTemps(const std::string& target, const std::u16string& file);

  Disk& disk_;
  std::function<void(const std::string&)> warn_;
  ProfileEngine engine_;
  std::chrono::seconds stale_after_;
  std::set<std::u16string> swept_;  // files whose directory this profile has cleaned
};

}  // namespace koropon
