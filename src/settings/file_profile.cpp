#include "settings/file_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <thread>

#include "settings/temp_slots.h"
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
    : disk_(disk), engine_(dialect), temps_(disk, stale_after) {}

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
    // A file seen with text is never taken as emptied by its owner on a glance.
    if (stamp->size > 0) seen_size_[file] = stamp->size;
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

// --- The write path: where the file goes, and the replace that a crash, a full disk, a
// power loss or another program saving the file at the same moment cannot leave half done.
namespace {

constexpr std::uint32_t kNewFileMode = 0666;  // less the umask, as any new file
constexpr std::uint32_t kPrivateMode = 0600;  // until the old file's bits are given

// A write is made against the text it read; when the file changed before the rename (an
// editor saved it), the write is made again on the new text, for as long as this allows.
// Writes run on the user-interface thread, so this is also the longest the menus wait for
// another program's save: not felt as a freeze, yet long enough for a save held up on a
// busy machine. A write that runs out of it gives up, and the caller may try again.
constexpr auto kWriteBudget = std::chrono::milliseconds(250);
// A file changed this recently may be in the middle of another program's save (truncated,
// not yet written again): its text is the base of a write only once it has stayed the same
// this long. Longer for a file that is gone, the wipe it would cause. An emptied file is
// never the base (RecentlyEmptied).
constexpr auto kQuietGap = std::chrono::milliseconds(50);
constexpr auto kEmptyQuietGap = std::chrono::milliseconds(150);
// While a write waits for an emptied file's save, it looks at the file this often, so that
// the save is taken up as soon as it lands.
constexpr auto kLookStep = std::chrono::milliseconds(10);
// Older changes are done with. Whole-second times may lie up to two seconds back.
constexpr auto kSettledAge = std::chrono::seconds(1);
constexpr auto kCoarseSettledAge = std::chrono::seconds(3);

bool Inside(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

// Nothing about the file moved between the two reads: the same file, size, times, bytes.
bool Unchanged(const Disk::FileContent& a, const Disk::FileContent& b) {
  if (a.opened != b.opened) return false;
  if (a.opened != Disk::Opened::Read) return true;
  // Not the change time: the exchange that puts a file aside changes it.
  return SameFile(a.facts, b.facts) && a.facts.size == b.facts.size &&
         a.facts.modified == b.facts.modified && a.bytes == b.bytes;
}

}  // namespace

std::optional<std::string> FileProfile::WriteTarget(const std::string& path) {
  auto refuse = [&](const std::string& why) -> std::optional<std::string> {
    refusal_ = FromUtf8(why);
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
  gave_up_ = false;
  refusal_.clear();
  const std::optional<std::string> target = WriteTarget(path);
  if (!target) return false;

  Attempt attempt;
  attempt.give_up = std::chrono::steady_clock::now() + kWriteBudget;
  // Read through a handle opened for writing: the system says now whether the file may be
  // written, before anything is made beside it.
  attempt.base = disk_.ReadForUpdate(*target);
  attempt.expected = attempt.base;
  for (;;) {
    const auto read_at = std::chrono::steady_clock::now();
    const Disk::FileContent& read = attempt.base;
    const FileFacts& old = read.facts;
    if (read.opened == Disk::Opened::Refused) return Finish(attempt, *target, false);
    // Only the settings file's own name is created; a link's target must still be there.
    if (read.opened == Disk::Opened::Missing && *target != path)
      return Finish(attempt, *target, false);
    if (read.opened == Disk::Opened::Read && *target != path && old.owner != disk_.User())
      return Finish(attempt, *target, false);

    const std::optional<std::string> updated =
        engine_.Set(read.bytes, ToUtf8(section), ToUtf8(key), ToUtf8(value));
    if (!updated) return Finish(attempt, *target, false);
    std::optional<Temp> temp =
        Prepare(*target, *updated, read.opened == Disk::Opened::Read ? &old : nullptr);
    if (!temp) return Finish(attempt, *target, false);
    // Whether anyone changed the file since it was read, looked at as late as can be: just
    // before the rename that would put its save out of sight. A base that must stay the
    // same for longer than the budget has left is not waited for.
    const std::chrono::milliseconds gap = QuietGap(file, read);
    const bool cut_short = gap.count() > 0 && read_at + gap > attempt.give_up;
    const auto wait_until = cut_short ? attempt.give_up : read_at + gap;
    // An emptied or deleted file is waited on for the save that fills it, taken up the
    // moment it lands. A text is given its whole gap: a write that tried again at each
    // change of a file saved over and over would put its stale text in place more often.
    bool quiet = true;
    if (read.bytes.empty()) {
      quiet = WaitUnchanged(*target, attempt.expected, wait_until);
    } else {
      std::this_thread::sleep_until(wait_until);
    }
    if (read.opened == Disk::Opened::Read && !read.bytes.empty())
      seen_size_[file] = read.bytes.size();
    Disk::FileContent now = disk_.ReadForUpdate(*target);
    if (!Unchanged(attempt.expected, now)) {
      // Changed since it was read: the change is made again on the new text.
      temps_.Discard(*temp);
      attempt.base = now;
      attempt.expected = std::move(now);
    } else if (RecentlyEmptied(file, now) || (quiet && cut_short)) {
      // Another program's save in place may still be on its way, its writer held up on a
      // busy machine for longer than any gap: the empty text is never the base of a write
      // until it has lasted, nor a text that could not stay the same for its whole gap
      // within the budget. Until then the write tries again, and the file keeps its text.
      temps_.Discard(*temp);
    } else {
      const Placed placed = Place(attempt, *temp, *target, *updated);
      if (placed == Placed::Failed) return Finish(attempt, *target, false);
      if (placed == Placed::Done) {
        const bool ok = Finish(attempt, *target, true);
        const FileFacts written = disk_.Status(*target);
        if (written.kind == FileFacts::Kind::Regular) last_written_ = written;
        // The file now holds exactly what was written: the next read need not read it back.
        if (const std::optional<Stamp> stamp = StampOf(file)) KeepWritten(file, *stamp, *updated);
        return ok;
      }
      // Changed in the instant of the rename: Place has read what stands there now.
    }
    if (std::chrono::steady_clock::now() >= attempt.give_up) {
      gave_up_ = true;  // it keeps changing
      return false;
    }
  }
}

bool FileProfile::WaitUnchanged(const std::string& target, const Disk::FileContent& read,
                                std::chrono::steady_clock::time_point until) {
  // Only the name's facts, which a save changes (its size or time, or another file in its
  // place); the bytes are compared once the wait is over.
  const auto same = [&] {
    const FileFacts facts = disk_.Facts(target);
    if (read.opened != Disk::Opened::Read) return facts.kind == read.facts.kind;
    return SameFile(facts, read.facts) && facts.size == read.facts.size &&
           facts.modified == read.facts.modified;
  };
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_until(std::min(until, now + kLookStep));
    if (!same()) return false;
  }
}

FileProfile::Placed FileProfile::Place(Attempt& attempt, Temp& temp, const std::string& target,
                                       const std::string& content) {
  // The name is still this writer's file (a writer that took it for a leftover in the
  // instant before the lock would have made its own).
  if (!SameFile(disk_.Facts(temp.path), disk_.FactsOf(temp.file))) {
    temps_.Discard(temp);
    return Placed::Failed;
  }
  const bool existed = attempt.expected.opened == Disk::Opened::Read;
  // An exchange, not a plain rename: the file it puts aside is the one that really stood
  // there, and if another program saved in the instant since the look, its save is not
  // lost but found. A new file goes in only where none was made meanwhile.
  const Disk::Swap swap =
      existed ? disk_.Exchange(temp.path, target) : disk_.RenameNew(temp.path, target);
  switch (swap) {
    case Disk::Swap::Failed:
      temps_.Discard(temp);
      return Placed::Failed;
    case Disk::Swap::Changed:
      temps_.Discard(temp);
      attempt.base = disk_.ReadForUpdate(target);
      attempt.expected = attempt.base;
      return Placed::Changed;
    case Disk::Swap::Unsupported:
      if (!disk_.Rename(temp.path, target)) {
        temps_.Discard(temp);
        return Placed::Failed;
      }
      attempt.placed = temp;
      return Placed::Done;
    case Disk::Swap::Done:
      break;
  }
  if (!existed) {
    attempt.placed = temp;
    return Placed::Done;
  }
  // The temporary name now holds the file that stood at the settings file's name.
  Disk::FileContent aside = disk_.ReadForUpdate(temp.path);
  if (Unchanged(attempt.expected, aside)) {
    if (SameFile(disk_.Facts(temp.path), aside.facts)) disk_.Remove(temp.path);
    attempt.placed = temp;
    return Placed::Done;
  }
  // Another program saved between the look and the exchange: its save goes straight back,
  // and the change is made again on it. Yet another save may have come in while this
  // writer's text stood at the name: a file renamed over it, or a save in place into this
  // writer's own file, made on its text. The newest goes in place, the one before it stays
  // behind as a leftover.
  const auto saved_since = [&] {
    if (!SameFile(disk_.Facts(temp.path), disk_.FactsOf(temp.file))) return true;
    const Disk::FileContent mine = disk_.ReadForUpdate(temp.path);
    return mine.opened == Disk::Opened::Read && mine.bytes != content;
  };
  if (disk_.Exchange(temp.path, target) == Disk::Swap::Done && saved_since()) {
    disk_.Exchange(temp.path, target);
  }
  temps_.Discard(temp);
  attempt.base = aside;
  attempt.expected = std::move(aside);
  return Placed::Changed;
}

bool FileProfile::Finish(Attempt& attempt, const std::string& target, bool placed) {
  if (!attempt.placed) return placed;
  // The rename itself is on the disk only once its folder is. If that fails the new text
  // is in place but not yet safe; the write counts as failed, and what the file holds is
  // what the caller reads back. The lock goes with the handle, after the rename.
  const bool synced = disk_.SyncFolder(Folder(target));
  const bool closed = disk_.Close(attempt.placed->file);
  attempt.placed.reset();
  return placed && synced && closed;
}

bool FileProfile::RecentlyEmptied(const std::u16string& file, const Disk::FileContent& read) const {
  return read.opened == Disk::Opened::Read && read.bytes.empty() && seen_size_.contains(file) &&
         read.facts.changed >= Clock::now() - kCoarseSettledAge;
}

std::chrono::milliseconds FileProfile::QuietGap(const std::u16string& file,
                                                const Disk::FileContent& read) const {
  constexpr std::chrono::milliseconds kNone(0);
  const auto seen = seen_size_.find(file);
  const bool had_text = seen != seen_size_.end();
  if (read.opened != Disk::Opened::Read) {
    // Gone: an editor that deletes the file before it writes it anew. Missing from the
    // start, it is simply a first write.
    return had_text ? kEmptyQuietGap : kNone;
  }
  const FileFacts& facts = read.facts;
  // This profile's own last write, as it left it.
  if (last_written_ && SameFile(*last_written_, facts) && last_written_->size == facts.size &&
      last_written_->modified == facts.modified && last_written_->changed == facts.changed)
    return kNone;
  const bool empty = read.bytes.empty();
  const auto settled_age = WholeSecond(facts.changed) ? kCoarseSettledAge : kSettledAge;
  if (facts.changed < Clock::now() - settled_age && !(empty && had_text)) return kNone;
  if (empty) return kEmptyQuietGap;
  // A save in place caught half way is shorter than the file was, or stops inside a line.
  const char last = read.bytes.back();
  if ((had_text && read.bytes.size() < seen->second) || (last != '\n' && last != '\r'))
    return kQuietGap;
  return kNone;
}

std::optional<FileProfile::Temp> FileProfile::Prepare(const std::string& target,
                                                      const std::string& content,
                                                      const FileFacts* old) {
  std::optional<Temp> temp = temps_.Take(target, old != nullptr ? kPrivateMode : kNewFileMode);
  if (!temp) return std::nullopt;
  // The old owner, group and permissions before any byte is written, so the text is never
  // readable by more users than the old file allowed. The data reaches the disk before the
  // rename: otherwise a power loss may leave the new name on an empty file.
  bool ok = (old == nullptr || disk_.Adopt(temp->file, *old)) && disk_.Write(temp->file, content) &&
            disk_.Sync(temp->file);
  if (ok) {
    const FileFacts written = disk_.FactsOf(temp->file);
    ok = written.kind == FileFacts::Kind::Regular && written.size == content.size();
  }
  if (!ok) {
    temps_.Discard(*temp);
    return std::nullopt;
  }
  return temp;
}
}  // namespace koropon
