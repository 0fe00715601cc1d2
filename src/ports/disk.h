#pragma once
// The file-system calls a safe replace of the settings file needs beyond the standard
// library: opening without following links or blocking, flushing to the disk, ownership.
// Paths are the system's bytes (UTF-8 on Linux).
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace koropon {

struct FileFacts {
  enum class Kind { Missing, Regular, Directory, Link, Other, Unknown };
  Kind kind = Kind::Missing;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;  // the permission bits
  std::uint64_t size = 0;
  std::chrono::system_clock::time_point modified{};
  std::chrono::system_clock::time_point changed{};  // the last change of data or metadata
  // Which file it is: a file renamed into the path has other numbers.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The same file, whatever its name: a file renamed into a path has other numbers.
inline bool SameFile(const FileFacts& a, const FileFacts& b) {
  return a.kind == b.kind && a.device == b.device && a.inode == b.inode;
}

class Disk {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;
  enum class Opened { Read, Missing, Refused };

  // A file read whole for an update.
  struct FileContent {
    Opened opened = Opened::Missing;
    std::string bytes;  // empty unless Read
    FileFacts facts;    // the file opened, when Read
  };
  // What a rename that must not lose the file in its way did.
  enum class Swap { Done, Unsupported, Changed, Failed };
  // What a try to lock a file found.
  enum class Lock { Held, Busy, Unsupported };
  // A file made by Create.
  struct Created {
    Handle file = kNoHandle;  // kNoHandle when it failed
    bool exists = false;      // it failed because the name was taken
  };

  virtual ~Disk() = default;

  // What `path` itself is: a link is not followed.
  virtual FileFacts Facts(const std::string& path) = 0;
  // What `path` leads to, every link followed.
  virtual FileFacts Status(const std::string& path) = 0;
  // `path` with every link resolved, absolute; empty when it leads nowhere.
  virtual std::string RealPath(const std::string& path) = 0;
  // The effective user the program runs as (0: root).
  virtual std::uint32_t User() = 0;

  // Reads an existing file whole through a handle opened for reading and writing, never
  // through a link and never waiting (a FIFO or a device is refused, not opened for a
  // blocking read).
  virtual FileContent ReadForUpdate(const std::string& path) = 0;

  // Creates `path`, which must not exist yet, for writing with the permission bits `mode`
  // (the process's umask applies).
  virtual Created Create(const std::string& path, std::uint32_t mode) = 0;
  virtual bool Write(Handle file, std::string_view bytes) = 0;
  // Gives the open file the owner, group and permission bits of `like`.
  virtual bool Adopt(Handle file, const FileFacts& like) = 0;
  // Until this returns true, the data may still be only in memory.
  virtual bool Sync(Handle file) = 0;
  virtual bool Close(Handle file) = 0;

  // The facts of an open file.
  virtual FileFacts FactsOf(Handle file) = 0;
  // Takes the file's exclusive lock without waiting for it. The system drops it when the
  // process ends, however it ends: a file still locked has a live writer.
  virtual Lock TryLock(Handle file) = 0;
  // Opens an existing file only to look at it and lock it, never through a link and never
  // waiting; kNoHandle when there is none (or it cannot be opened).
  virtual Handle OpenToInspect(const std::string& path) = 0;

  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Swaps the two names' files in one step: `from` then names what stood at `to`.
  virtual Swap Exchange(const std::string& from, const std::string& to) = 0;
  // Renames `from` to `to` only while nothing stands there. Changed: `to` was made (by
  // RenameNew) or is gone (Exchange) in the meantime.
  virtual Swap RenameNew(const std::string& from, const std::string& to) = 0;
  // Makes the folder's entries (a rename in it) reach the disk.
  virtual bool SyncFolder(const std::string& folder) = 0;
  virtual void Remove(const std::string& path) = 0;
};

}  // namespace koropon
