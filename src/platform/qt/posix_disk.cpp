#include "platform/qt/posix_disk.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace koropon {

namespace {

FileFacts FromStat(const struct stat& status) {
  FileFacts facts;
  facts.kind = S_ISREG(status.st_mode)   ? FileFacts::Kind::Regular
               : S_ISDIR(status.st_mode) ? FileFacts::Kind::Directory
               : S_ISLNK(status.st_mode) ? FileFacts::Kind::Link
                                         : FileFacts::Kind::Other;
  facts.owner = status.st_uid;
  facts.group = status.st_gid;
  facts.mode = status.st_mode & 07777;
  facts.size = static_cast<std::uint64_t>(status.st_size);
  facts.modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(status.st_mtim.tv_sec) +
          std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
  facts.changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(status.st_ctim.tv_sec) +
          std::chrono::nanoseconds(status.st_ctim.tv_nsec)));
  facts.device = static_cast<std::uint64_t>(status.st_dev);
  facts.inode = static_cast<std::uint64_t>(status.st_ino);
  return facts;
}

FileFacts Failed() {
  FileFacts facts;
  facts.kind =
      errno == ENOENT || errno == ENOTDIR ? FileFacts::Kind::Missing : FileFacts::Kind::Unknown;
  return facts;
}

}  // namespace

FileFacts PosixDisk::Facts(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? FromStat(status) : Failed();
}

FileFacts PosixDisk::Status(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? FromStat(status) : Failed();
}

std::string PosixDisk::RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
  return real ? std::string(real.get()) : std::string();
}

std::uint32_t PosixDisk::User() { return geteuid(); }

Disk::FileContent PosixDisk::ReadForUpdate(const std::string& path) {
  // O_NONBLOCK: a FIFO put in the file's place opens at once instead of waiting for a
  // writer, and is refused below. O_NOFOLLOW: a link put there since it was looked at is
  // refused too.
  const int file = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (file < 0) return {errno == ENOENT ? Opened::Missing : Opened::Refused, {}, {}};
  struct stat status {};
  if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(file);
    return {Opened::Refused, {}, {}};
  }
  std::string content;
  content.resize(static_cast<std::size_t>(status.st_size));
  std::size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == content.size()) content.resize(got + 4096);  // it grew since fstat
    const ssize_t n = read(file, content.data() + got, content.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(file);
  if (!ok) return {Opened::Refused, {}, {}};
  content.resize(got);
  return {Opened::Read, std::move(content), FromStat(status)};
}

Disk::Created PosixDisk::Create(const std::string& path, std::uint32_t mode) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        static_cast<mode_t>(mode));
  if (file < 0) return {kNoHandle, errno == EEXIST};
  return {file, false};
}

bool PosixDisk::Write(Handle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(file, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool PosixDisk::Adopt(Handle file, const FileFacts& like) {
  struct stat status {};
  if (fstat(file, &status) != 0) return false;
  // The owner first: changing it may clear set-id bits that the mode then puts back.
  if ((status.st_uid != like.owner || status.st_gid != like.group) &&
      fchown(file, like.owner, like.group) != 0)
    return false;
  return fchmod(file, static_cast<mode_t>(like.mode)) == 0;
}

bool PosixDisk::Sync(Handle file) {
  while (fsync(file) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool PosixDisk::Close(Handle file) { return close(file) == 0; }

FileFacts PosixDisk::FactsOf(Handle file) {
  struct stat status {};
  return fstat(file, &status) == 0 ? FromStat(status) : Failed();
}

Disk::Lock PosixDisk::TryLock(Handle file) {
  // flock(), not fcntl() locks: those of a process are all dropped when it closes any
  // handle of the file, and a look at another writer's file would drop its own.
  while (flock(file, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unsupported;
  }
  return Lock::Held;
}

Disk::Handle PosixDisk::OpenToInspect(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  return file < 0 ? kNoHandle : file;
}

bool PosixDisk::Rename(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

namespace {

Disk::Swap RenameWith(const std::string& from, const std::string& to, unsigned flags) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) return Disk::Swap::Done;
  // File systems without these forms (FAT, most network ones) say so.
  if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return Disk::Swap::Unsupported;
  if (errno == EEXIST || (errno == ENOENT && (flags & RENAME_EXCHANGE) != 0))
    return Disk::Swap::Changed;
  return Disk::Swap::Failed;
}

}  // namespace

Disk::Swap PosixDisk::Exchange(const std::string& from, const std::string& to) {
  return RenameWith(from, to, RENAME_EXCHANGE);
}

Disk::Swap PosixDisk::RenameNew(const std::string& from, const std::string& to) {
  return RenameWith(from, to, RENAME_NOREPLACE);
}

bool PosixDisk::SyncFolder(const std::string& folder) {
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  bool ok = true;
  while (fsync(dir) != 0) {
    if (errno == EINTR) continue;
    // Some file systems cannot sync a folder at all; the rename is then as safe as they
    // make it.
    ok = errno == EINVAL || errno == EROFS;
    break;
  }
  return close(dir) == 0 && ok;
}

// remove(), not unlink(): an empty folder left under a temporary file's name goes as well.
void PosixDisk::Remove(const std::string& path) { std::remove(path.c_str()); }

}  // namespace koropon
