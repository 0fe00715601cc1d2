#include "settings/file_profile.h"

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

// The whole of an open file, `size` being what it held a moment ago. Unbuffered: one read
// into the text itself, and one more that finds the end (or what was added since).
bool ReadOpen(std::FILE* file, std::uintmax_t size, std::string& content) {
  std::setvbuf(file, nullptr, _IONBF, 0);
  content.resize(static_cast<std::size_t>(size));
  std::size_t got = std::fread(content.data(), 1, content.size(), file);
  if (got == content.size()) {
    char chunk[4096];
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) content.append(chunk, got);
  } else {
    content.resize(got);
  }
  return std::ferror(file) == 0;
}

ReadResult ReadWhole(const std::string& name, std::string& content) {
  content.clear();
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
  const bool read = ReadOpen(file, size, content);
  std::fclose(file);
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

const FileProfile::Copy* FileProfile::Fresh(const std::u16string& file) {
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

void FileProfile::Keep(const std::u16string& file, const Stamp& stamp, bool trusted,
                       std::string content) {
  copy_.reset();  // the old text goes before the new one arrives
  copy_ = Copy{file, stamp, trusted, std::move(content), {}};
}

std::u16string FileProfile::ReadString(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& file) {
  if (!Fresh(file)) {
    // The stamp before the text: a change made while the text is read leaves a stamp that
    // the next read finds different.
    const std::optional<Stamp> stamp = StampOf(file);
    std::string content;
    if (!stamp || ReadWhole(ToUtf8(file), content) != ReadResult::kRead) {
      copy_.reset();
      return {};
    }
    Keep(file, *stamp, Settled(*stamp), std::move(content));
  }
  const std::optional<std::string> value =
      engine_.Find(copy_->content, copy_->sections, ToUtf8(section), ToUtf8(key));
  return value ? FromUtf8(*value) : std::u16string();
}

}  // namespace koropon
