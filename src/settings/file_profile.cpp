#include "settings/file_profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "settings/utf8_path.h"
#include "text/utf.h"

namespace koropon {
namespace {

namespace fs = std::filesystem;

enum class ReadResult { kRead, kMissing, kFailed };

// Pieces of this size at most: a large file goes through a small buffer.
constexpr std::size_t kPiece = 256 * 1024;

// The text of `section` from the file, read piece by piece up to the section's end.
ReadResult ReadSection(const std::string& name, const ProfileEngine& engine,
                       const std::string& section, std::optional<std::string>& text) {
  text.reset();
  // The size first: it tells a missing file from one that cannot be read, and refuses a
  // directory before it is opened.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(ToPath(name), error);
  if (error) {
    return error == std::errc::no_such_file_or_directory ? ReadResult::kMissing
                                                         : ReadResult::kFailed;
  }
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  std::setvbuf(file, nullptr, _IONBF, 0);
  // A small file needs no more than its size (and one byte that finds its end).
  std::string piece(static_cast<std::size_t>(std::min<std::uintmax_t>(size + 1, kPiece)), '\0');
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

bool WholeSecond(fs::file_time_type time) {
  return time.time_since_epoch() % std::chrono::seconds(1) == fs::file_time_type::duration::zero();
}

}  // namespace

FileProfile::FileProfile(Disk& disk, ProfileDialect dialect, std::chrono::seconds stale_after)
    : disk_(disk), engine_(dialect), stale_after_(stale_after) {}

std::optional<FileProfile::Stamp> FileProfile::StampOf(const std::u16string& file) {
  const fs::path path = ToPath(ToUtf8(file));
  std::error_code error;
  Stamp stamp;
  stamp.size = fs::file_size(path, error);
  if (!error) stamp.modified = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  stamp.folder_modified = fs::last_write_time(folder, error);
  if (error) return std::nullopt;
  return stamp;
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
  const auto now = fs::file_time_type::clock::now();
  auto old_enough = [now](fs::file_time_type time) {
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
    if (ReadSection(ToUtf8(file), engine_, name, text) != ReadResult::kRead) {
      copy_.reset();
      return {};
    }
    kept = copy->sections.emplace(copy->sections.end(), name, std::move(text));
  }
  if (!kept->second) return {};
  const std::optional<std::string> value = engine_.Find(*kept->second, name, ToUtf8(key));
  return value ? FromUtf8(*value) : std::u16string();
}

}  // namespace koropon
