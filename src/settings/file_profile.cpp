#include "settings/file_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "text/utf.h"

namespace koropon {
namespace {

// File times and sizes come from the disk port rather than std::filesystem: the start reads
// and writes the settings file, and the filesystem library would be one more part of the C++
// runtime mapped into memory for calls that stat() makes as well.
using Clock = std::chrono::system_clock;

enum class ReadResult { kRead, kMissing, kFailed };

// Pieces of this size at most: a large file goes through a small buffer.
constexpr std::size_t kPiece = 256 * 1024;

// Whether something stands at the path the facts were taken of.
bool Found(const FileFacts& facts) {
  return facts.kind != FileFacts::Kind::Missing && facts.kind != FileFacts::Kind::Unknown;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The text of `section` from the file, read piece by piece up to the section's end.
ReadResult ReadSection(Disk& disk, const std::string& name, const ProfileEngine& engine,
                       const std::string& section, std::optional<std::string>& text) {
  text.reset();
  // The size first: it tells a missing file from one that cannot be read, and refuses a
  // directory before it is opened.
  const FileFacts facts = disk.Status(name);
  if (facts.kind == FileFacts::Kind::Missing) return ReadResult::kMissing;
  if (facts.kind != FileFacts::Kind::Regular) return ReadResult::kFailed;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  std::setvbuf(file, nullptr, _IONBF, 0);
  // A small file needs no more than its size (and one byte that finds its end).
  std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(facts.size + 1, kPiece)),
                    '\0');
  SectionSearch search(engine, section);
  std::size_t got = 0;
  while ((got = std::fread(piece.data(), 1, piece.size(), file)) > 0)
    if (!search.Feed(std::string_view(piece.data(), got))) break;
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  text = search.Finish();
  return read ? ReadResult::kRead : ReadResult::kFailed;
}

// How far back a modification time must lie before a copy taken with it is trusted: a
// change within the same tick of the file system's clock keeps the time. Times in whole
// seconds come from a coarse clock (two seconds on FAT, where a portable program may
// live); others from the system's, whose tick is a few milliseconds.
constexpr auto kCoarseTick = std::chrono::seconds(2);
constexpr auto kFineTick = std::chrono::milliseconds(50);

bool WholeSecond(Clock::time_point time) {
  return time.time_since_epoch() % std::chrono::seconds(1) == Clock::duration::zero();
}

}  // namespace

FileProfile::FileProfile(Disk& disk, ProfileDialect dialect, std::chrono::seconds stale_after)
    : disk_(disk), engine_(dialect), stale_after_(stale_after) {}

std::optional<FileProfile::Stamp> FileProfile::StampOf(const std::u16string& file) {
  const std::string path = ToUtf8(file);
  const FileFacts facts = disk_.Status(path);
  // The size of a regular file only: a directory in the file's place has none to compare.
  if (facts.kind != FileFacts::Kind::Regular) return std::nullopt;
  const FileFacts folder = disk_.Status(Folder(path));
  if (!Found(folder)) return std::nullopt;
  return Stamp{facts.size, facts.modified, folder.modified};
}

FileProfile::Copy* FileProfile::Fresh(const std::u16string& file) {
  if (!copy_ || copy_->file != file) return nullptr;
  const std::optional<Stamp> now = StampOf(file);
  if (!now || !(*now == copy_->stamp)) {
    copy_.reset();
    return nullptr;
  }
  return copy_->trusted ? &*copy_ : nullptr;
}

bool FileProfile::Settled(const Stamp& stamp) {
  const auto now = Clock::now();
  auto old_enough = [now](Clock::time_point time) {
    return time < now - (WholeSecond(time) ? kCoarseTick : kFineTick);
  };
  return old_enough(stamp.modified) && old_enough(stamp.folder_modified);
}

void FileProfile::KeepWritten(const std::u16string& file, const Stamp& stamp,
                              const std::string& content) {
  std::vector<std::string> names;
  if (copy_ && copy_->file == file)
    for (const auto& kept : copy_->sections) names.push_back(kept.first);
  copy_ = Copy{file, stamp, true, {}};
  for (std::string& name : names) {
    SectionSearch search(engine_, name);
    search.Feed(content);
    copy_->sections.emplace_back(std::move(name), search.Finish());
  }
}

std::u16string FileProfile::ReadString(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& file) {
  Copy* copy = Fresh(file);
  if (!copy) {
    // The stamp before the text: a change made while the text is read leaves a stamp that
    // the next read finds different.
    const std::optional<Stamp> stamp = StampOf(file);
    copy_.reset();
    if (!stamp) return {};
    copy = &copy_.emplace(Copy{file, *stamp, Settled(*stamp), {}});
  }
  const std::string name = ToUtf8(section);
  auto kept = std::find_if(copy->sections.begin(), copy->sections.end(),
                           [&name](const auto& entry) { return entry.first == name; });
  if (kept == copy->sections.end()) {
    std::optional<std::string> text;
    if (ReadSection(disk_, ToUtf8(file), engine_, name, text) != ReadResult::kRead) {
      copy_.reset();
      return {};
    }
    kept = copy->sections.emplace(copy->sections.end(), name, std::move(text));
  }
  if (!kept->second) return {};
  const std::optional<std::string> value = engine_.Find(*kept->second, name, ToUtf8(key));
  return value ? FromUtf8(*value) : std::u16string();
}

// --- The write path: where the file goes, and the replace that a crash, a full disk or a
// power loss cannot leave half done.
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
// A writer's temporary file takes the first free one of a few fixed names, so that the
// leftovers of killed writers are found by name, without listing a folder that may hold
// many thousands of other files.
constexpr int kTempSlots = 8;
constexpr std::uint32_t kNewFileMode = 0666;  // less the umask, as any new file
constexpr std::uint32_t kPrivateMode = 0600;  // until the old file's bits are given

// ".<name>.<slot>.tmp": hidden, beside the settings file, and recognisable as this file's
// own when a killed writer left it behind.
std::string TempName(const std::string& leaf, int slot) {
  return "." + leaf + "." + std::to_string(slot) + std::string(kTempSuffix);
}

std::string Leaf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::optional<std::string> FileProfile::WriteTarget(const std::string& path) {
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    const std::string line = "koropon-navi: settings not written: " + path + " " + why;
    if (warn_) {
      warn_(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
    return std::nullopt;
  };
  const FileFacts facts = disk_.Facts(path);
  switch (facts.kind) {
    case FileFacts::Kind::Missing:
    case FileFacts::Kind::Regular:
      return path;
    case FileFacts::Kind::Unknown:
      return std::nullopt;  // its folder cannot be read: the write fails like any other
    case FileFacts::Kind::Directory:
    case FileFacts::Kind::Other:
      return refuse("is not a regular file");
    case FileFacts::Kind::Link:
      break;
  }
  // A link: written through only where that cannot be turned against the user or the
  // system (a link planted towards /etc/passwd, a dangling one creating a file elsewhere).
  const std::string target = disk_.RealPath(path);
  if (target.empty()) return refuse("is a symbolic link that leads nowhere");
  const FileFacts real = disk_.Facts(target);
  if (real.kind != FileFacts::Kind::Regular)
    return refuse("is a symbolic link to " + target + ", which is not a regular file");
  const std::uint32_t user = disk_.User();
  if (real.owner != user)
    return refuse("is a symbolic link to " + target + ", which belongs to another user");
  if (user == 0 && !Inside(target, disk_.RealPath(Folder(path))))
    return refuse("is a symbolic link to " + target +
                  " outside the settings folder, and the program runs as root");
  return target;
}

bool FileProfile::WriteString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& value, const std::u16string& file) {
  const std::string path = ToUtf8(file);
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) return false;

  // Read through a handle opened for writing: the system says now whether the file may be
  // written, before anything is made beside it.
  const Disk::FileContent read = disk_.ReadForUpdate(*target);
  const Disk::Opened opened = read.opened;
  const FileFacts& old = read.facts;
  if (opened == Disk::Opened::Refused) return false;
  // Only the settings file's own name is created; a link's target must still be there.
  if (opened == Disk::Opened::Missing && *target != path) return false;
  if (opened == Disk::Opened::Read && *target != path && old.owner != disk_.User()) return false;

  std::optional<std::string> updated =
      engine_.Set(read.bytes, ToUtf8(section), ToUtf8(key), ToUtf8(value));
  if (!updated) return false;
  // Leftovers free their names before this writer takes one.
  SweepStaleTemps(*target, file);
  if (!Replace(*target, *updated, opened == Disk::Opened::Read ? &old : nullptr)) return false;
  // The file now holds exactly what was written: the next read need not read it back.
  if (const std::optional<Stamp> stamp = StampOf(file)) KeepWritten(file, *stamp, *updated);
  return true;
}

bool FileProfile::Replace(const std::string& target, const std::string& content,
                          const FileFacts* old) {
  // Exclusive creation makes the name this writer's own, however many write at once.
  const std::string folder = Folder(target);
  std::string temp;
  Disk::Handle out = Disk::kNoHandle;
  for (int slot = 0; slot < kTempSlots && out == Disk::kNoHandle; ++slot) {
    temp = (folder == "/" ? "" : folder) + "/" + TempName(Leaf(target), slot);
    const Disk::Created created =
        disk_.Create(temp, old != nullptr ? kPrivateMode : kNewFileMode);
    out = created.file;
    if (out == Disk::kNoHandle && !created.exists) return false;
  }
  if (out == Disk::kNoHandle) return false;
  // The old owner, group and permissions before any byte is written, so the text is never
  // readable by more users than the old file allowed. The data reaches the disk before the
  // rename: otherwise a power loss may leave the new name on an empty file.
  bool ok = (old == nullptr || disk_.Adopt(out, *old)) && disk_.Write(out, content) &&
            disk_.Sync(out);
  ok = disk_.Close(out) && ok;
  if (ok) {
    const FileFacts written = disk_.Status(temp);
    ok = written.kind == FileFacts::Kind::Regular && written.size == content.size();
  }
  if (!ok || !disk_.Rename(temp, target)) {
    disk_.Remove(temp);
    return false;
  }
  // The rename itself is on the disk only once its folder is. If that fails the new text
  // is in place but not yet safe; the write counts as failed, and what the file holds is
  // what the caller reads back.
  return disk_.SyncFolder(folder);
}

void FileProfile::SweepStaleTemps(const std::string& target, const std::u16string& file) {
  if (!swept_.insert(file).second) return;
  // Leftovers of writers killed before their rename, old enough to be no one's now.
  const std::string folder = Folder(target);
  const std::string leaf = Leaf(target);
  const auto deadline = Clock::now() - stale_after_;
  for (int slot = 0; slot < kTempSlots; ++slot) {
    const std::string leftover = (folder == "/" ? "" : folder) + "/" + TempName(leaf, slot);
    const FileFacts found = disk_.Status(leftover);
    if (Found(found) && found.modified < deadline) disk_.Remove(leftover);
  }
}

}  // namespace koropon
