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
};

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

  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Makes the folder's entries (a rename in it) reach the disk.
  virtual bool SyncFolder(const std::string& folder) = 0;
  virtual void Remove(const std::string& path) = 0;
};

}  // namespace koropon
