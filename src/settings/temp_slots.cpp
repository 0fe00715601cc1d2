#include "settings/temp_slots.h"

#include <string_view>
#include <thread>

namespace koropon {

namespace {

using Clock = std::chrono::system_clock;

constexpr std::string_view kTempSuffix = ".tmp";
// A writer's temporary file takes the first free one of the names ".<name>.0.tmp",
// ".<name>.1.tmp", …, so that the leftovers of killed writers are found by name, without
// listing a folder that may hold many thousands of other files. A writer holds its file's
// lock from the moment it makes it: a file with bytes in it and no lock has lost its writer.
constexpr int kMostSlots = 1 << 16;
// After the name taken, the names beyond it are looked at until this many in a row are free.
constexpr int kSweepGap = 8;
std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SlotPath(const std::string& folder, const std::string& leaf, int slot) {
  return (folder == "/" ? "" : folder) + "/." + leaf + "." + std::to_string(slot) +
         std::string(kTempSuffix);
}

}  // namespace

void TempSlots::Discard(Temp& temp) {
  if (temp.file == Disk::kNoHandle) return;
  const bool mine = SameFile(disk_.Facts(temp.path), disk_.FactsOf(temp.file));
  disk_.Close(temp.file);
  temp.file = Disk::kNoHandle;
  if (mine) disk_.Remove(temp.path);
}

std::optional<TempSlots::Temp> TempSlots::Take(const std::string& target, std::uint32_t mode) {
  const std::string folder = Folder(target);
  const std::string leaf = Leaf(target);
  for (int slot = 0; slot < kMostSlots; ++slot) {
    const std::string name = SlotPath(folder, leaf, slot);
    // A name freed from a leftover is tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Exclusive creation makes the name this writer's own, however many write at once.
      const Disk::Created created = disk_.Create(name, mode);
      if (created.file != Disk::kNoHandle) {
        Temp temp{name, created.file};
        if (!LockNew(temp.file)) {
          Discard(temp);
          break;
        }
        SweepBeyond(folder, leaf, slot);
        return temp;
      }
      if (!created.exists) return std::nullopt;  // the folder takes no file
      if (Inspect(name) != Leftover::Removed) break;
    }
  }
  return std::nullopt;
}

bool TempSlots::LockNew(Disk::Handle file) {
  // Another writer may hold it for the instant it takes to look at it; it leaves a file
  // without bytes alone.
  for (int attempt = 0; attempt < 50; ++attempt) {
    switch (disk_.TryLock(file)) {
      case Disk::Lock::Held:
      case Disk::Lock::Unsupported:  // such a file system leaves only the age to judge by
        return true;
      case Disk::Lock::Busy:
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        break;
    }
  }
  return false;
}

TempSlots::Leftover TempSlots::Inspect(const std::string& name) {
  const Disk::Handle file = disk_.OpenToInspect(name);
  if (file == Disk::kNoHandle)
    return disk_.Facts(name).kind == FileFacts::Kind::Missing ? Leftover::Removed : Leftover::Kept;
  Leftover result = Leftover::Kept;
  const FileFacts facts = disk_.FactsOf(file);
  if (facts.kind == FileFacts::Kind::Regular) {
    const Disk::Lock lock = disk_.TryLock(file);
    // A writer locks its file before the first byte, so one with bytes and no lock has no
    // writer any more. One still empty may be a writer's in the instant before its lock,
    // and one on a file system without locks tells nothing: those go once they are old.
    const bool old = facts.modified < Clock::now() - stale_after_;
    const bool gone =
        lock != Disk::Lock::Busy && (old || (lock == Disk::Lock::Held && facts.size > 0));
    if (lock == Disk::Lock::Busy) result = Leftover::Live;
    if (gone && SameFile(disk_.Facts(name), facts)) {
      disk_.Remove(name);
      result = Leftover::Removed;
    }
  }
  disk_.Close(file);
  return result;
}

void TempSlots::SweepBeyond(const std::string& folder, const std::string& leaf, int slot) {
  int free_in_a_row = 0;
  for (int next = slot + 1; next < kMostSlots && free_in_a_row < kSweepGap; ++next) {
    const std::string name = SlotPath(folder, leaf, next);
    if (disk_.Facts(name).kind == FileFacts::Kind::Missing) {
      ++free_in_a_row;
    } else {
      free_in_a_row = 0;
      Inspect(name);
    }
  }
}

}  // namespace koropon
