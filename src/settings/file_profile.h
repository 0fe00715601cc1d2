#pragma once
// The settings file through the portable engine, for builds without the Windows profile
// functions: UTF-8 text, replaced atomically on every write. A read keeps the text of the
// sections asked for (and only those) while the file stays as it was, so that a large file
// is neither held whole nor read and scanned again for each value.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ports/disk.h"
#include "ports/profile.h"
#include "settings/profile_engine.h"
#include "settings/temp_slots.h"

namespace koropon {

class FileProfile : public Profile {
 public:
  // A temporary file whose writer is gone (killed before its rename) is removed by the next
  // write that finds it: its writer held its lock. One that tells nothing (still empty, or on
  // a file system without locks) goes once it is older than `stale_after`. They are looked
  // for by name: the folder is not listed. `disk` makes the system calls of the write.
  explicit FileProfile(Disk& disk, ProfileDialect dialect = {},
                       std::chrono::seconds stale_after = std::chrono::minutes(1));

  // Reads the file again whenever its size or modification time, or the modification
  // time of its folder (a file renamed over it), differs from the kept copy's, and while
  // those times are too recent to tell a later change in the same clock tick.
  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;

  // The new content goes to a temporary file in the same directory (".<name>.<n>.tmp",
  // the first n free or freed from a leftover, locked while its writer lives, with the old
  // file's owner, group and permissions), which is written, flushed to the disk and checked;
  // then, if the file is still exactly as read, renamed over it, and the folder flushed.
  // A file changed since it was read (another program saved it) gets the change made again
  // on its new text; one changed moments before the read must read the same a little later
  // before it counts (a save in place goes through an empty file). A write that fails (no
  // directory, a file that cannot be written, no room, a read-only file system, a refused
  // value, a failed flush, a file that keeps changing for a quarter of a second: GaveUp)
  // returns false and leaves the old file exactly as it was, with no temporary file behind.
  // The waits for another program's save end as soon as the file changes, and none takes
  // the write past that quarter of a second (and the time its own disk work takes).
  //
  // A settings file that is a symbolic link is written through to its target only when
  // that is a regular file of the user the program runs as, and, for root, lies inside the
  // settings file's folder. Such a write, and one to a settings file that is no regular
  // file (a FIFO, a directory), is refused, and WriteRefusal() says why.
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;

  bool GaveUp() const override { return gave_up_; }
  std::u16string WriteRefusal() const override { return refusal_; }

 private:
  // What a file looked like when its text was taken: a later read trusts the text only
  // while the file still looks the same.
  struct Stamp {
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modified, folder_modified;
    bool operator==(const Stamp&) const = default;
  };
  struct Copy {
    std::u16string file;
    Stamp stamp;
    bool trusted = false;  // the stamp's times lie far enough back, or it is our own write
    // Each section name asked for, with the text of its first section (none: no such one).
    std::vector<std::pair<std::string, std::optional<std::string>>> sections;
  };
  std::optional<Stamp> StampOf(const std::u16string& file);
  Copy* Fresh(const std::u16string& file);
  static bool Settled(const Stamp& stamp);
  // After a write: the sections asked for before, now from the content written.
  void KeepWritten(const std::u16string& file, const Stamp& stamp, const std::string& content);

  // The file a write replaces, or nothing when the write is refused (and told).
  std::optional<std::string> WriteTarget(const std::string& path);
  // Whether `read` found emptied, lately, a file this profile has seen with text.
  bool RecentlyEmptied(const std::u16string& file, const Disk::FileContent& read) const;
  // How long after a read of the file a second read must find it the same before the first
  // is the base of a write.
  std::chrono::milliseconds QuietGap(const std::u16string& file,
                                     const Disk::FileContent& read) const;

  using Temp = TempSlots::Temp;
  // A temporary file holding `content`, flushed, with the old file's owner and bits.
  std::optional<Temp> Prepare(const std::string& target, const std::string& content,
                              const FileFacts* old);
  // One write's way to its end: the text its change is made on, what must stand at the
  // settings file's name when the new text goes in, and its own file once in place
  // (locked until the end).
  struct Attempt {
    std::chrono::steady_clock::time_point give_up;
    Disk::FileContent base, expected;
    std::optional<Temp> placed;
  };
  // Waits until `until` while the file at `target` still looks as `read` found it; false
  // as soon as it does not.
  bool WaitUnchanged(const std::string& target, const Disk::FileContent& read,
                     std::chrono::steady_clock::time_point until);
  enum class Placed { Done, Changed, Failed };
  // Puts the temporary file in the settings file's place if what stands there is still
  // what the attempt expects.
  Placed Place(Attempt& attempt, Temp& temp, const std::string& target, const std::string& content);
  bool Finish(Attempt& attempt, const std::string& target, bool placed);

  Disk& disk_;
  std::u16string refusal_;  // why the last write was refused; empty when it was not
  ProfileEngine engine_;
  std::optional<Copy> copy_;
  TempSlots temps_;
  std::map<std::u16string, std::size_t> seen_size_;  // files seen with text: its length
  std::optional<FileFacts> last_written_;  // the file as this profile's last write left it
  bool gave_up_ = false;
};

}  // namespace koropon
