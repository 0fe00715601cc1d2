#pragma once
// The temporary files the settings file's writes go through: ".<name>.0.tmp", ".<name>.1.tmp",
// … beside it, the first free one, or one freed from a leftover. Leftovers of killed writers
// are found by these names, without listing a folder that may hold many thousands of other
// files. A writer holds its file's lock from the moment it makes it: a file with bytes in
// it and no lock has lost its writer.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ports/disk.h"

namespace koropon {

class TempSlots {
 public:
  // A writer's temporary file: its name and its open, locked handle.
  struct Temp {
    std::string path;
    Disk::Handle file = Disk::kNoHandle;
  };

  // An unlocked leftover that tells nothing of its writer (still empty, or on a file system
  // without locks) is removed once it is older than `stale_after`.
  TempSlots(Disk& disk, std::chrono::seconds stale_after)
      : disk_(disk), stale_after_(stale_after) {}

  // A new temporary file beside `target`, made with `mode` and locked; on the way, the
  // leftovers of gone writers at the names it looks at are removed. Nothing when the folder
  // takes no file.
  std::optional<Temp> Take(const std::string& target, std::uint32_t mode);
  // Closes the file and removes it while its name is still this writer's.
  void Discard(Temp& temp);

 private:
  enum class Leftover { Live, Kept, Removed };
  bool LockNew(Disk::Handle file);
  // Removes the temporary file at `name` when its writer is gone.
  Leftover Inspect(const std::string& name);
  // Looks at the names after `slot` until a few in a row are free.
  void SweepBeyond(const std::string& folder, const std::string& leaf, int slot);

  Disk& disk_;
  std::chrono::seconds stale_after_;
};

}  // namespace koropon
