#include "settings/file_profile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "text/utf.h"

namespace koropon {
namespace {

namespace fs = std::filesystem;

// Paths reach the C library as UTF-8 bytes (the Linux file-name encoding) and the
// filesystem library as char8_t text, which it reads as UTF-8 on every system.
fs::path ToPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string FromPath(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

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

bool WriteWhole(std::FILE* file, std::string_view content) {
  std::setvbuf(file, nullptr, _IONBF, 0);
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  ok = std::fflush(file) == 0 && ok;
  ok = !std::ferror(file) && ok;
  return std::fclose(file) == 0 && ok;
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

constexpr std::string_view kTempSuffix = ".tmp";
// A writer's temporary file takes the first free one of a few fixed names, so that the
// leftovers of killed writers are found by name, without listing a folder that may hold
// many thousands of other files.
constexpr int kTempSlots = 8;

// ".<name>.<slot>.tmp": hidden, beside the settings file, and recognisable as this file's
// own when a killed writer left it behind.
std::string TempName(const std::string& leaf, int slot) {
  return "." + leaf + "." + std::to_string(slot) + std::string(kTempSuffix);
}

// The file a write replaces, with its status: a symbolic link's target, so that the link
// stays a link.
fs::path WriteTarget(const fs::path& path, fs::file_status& status) {
  std::error_code error;
  status = fs::symlink_status(path, error);
  if (!fs::is_symlink(status)) return path;
  fs::path target = fs::canonical(path, error);
  if (error) {
    const fs::path link = fs::read_symlink(path, error);  // dangling: the write creates it
    if (error) return path;
    target = link.is_absolute() ? link : path.parent_path() / link;
  }
  status = fs::status(target, error);
  return target;
}

}  // namespace

FileProfile::FileProfile(ProfileDialect dialect, std::chrono::seconds stale_after)
    : engine_(dialect), stale_after_(stale_after) {}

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

bool FileProfile::WriteString(const std::u16string& section, const std::u16string& key,
                              const std::u16string& value, const std::u16string& file) {
  fs::file_status status;
  const fs::path target = WriteTarget(ToPath(ToUtf8(file)), status);
  const std::string target_name = FromPath(target);
  std::error_code error;
  const bool exists = fs::exists(status);
  if (exists && !fs::is_regular_file(status)) return false;

  std::string content;
  const Copy* kept = nullptr;
  if (exists) {
    // The rename would replace a file that may not be written: ask the system first, by
    // opening it for writing without writing anything, and read it through that handle
    // (unless the kept copy is still its text).
    std::FILE* old_file = std::fopen(target_name.c_str(), "r+b");
    if (!old_file) return false;
    kept = Fresh(file);
    const std::uintmax_t size = kept ? 0 : fs::file_size(target, error);
    const bool read = kept || (!error && ReadOpen(old_file, size, content));
    std::fclose(old_file);
    if (!read) return false;
  }
  std::optional<std::string> updated = engine_.Set(kept ? std::string_view(kept->content) : content,
                                                   ToUtf8(section), ToUtf8(key), ToUtf8(value));
  if (!updated) return false;

  // Leftovers of writers killed before their rename, old enough to be no one's now, free
  // their names before this writer takes one.
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string leaf = FromPath(target.filename());
  if (swept_.insert(file).second) {
    const auto deadline = fs::file_time_type::clock::now() - stale_after_;
    for (int slot = 0; slot < kTempSlots; ++slot) {
      std::error_code ignored;
      const fs::path leftover = dir / ToPath(TempName(leaf, slot));
      const auto written = fs::last_write_time(leftover, ignored);
      if (!ignored && written < deadline) fs::remove(leftover, ignored);
    }
  }
  // Exclusive creation makes the name this writer's own, however many write at once.
  fs::path temp;
  std::FILE* out = nullptr;
  for (int slot = 0; slot < kTempSlots && !out; ++slot) {
    temp = dir / ToPath(TempName(leaf, slot));
    out = std::fopen(FromPath(temp).c_str(), "wbx");
    if (!out && errno != EEXIST) return false;
  }
  if (!out) return false;
  auto give_up = [&] {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  };
  // The old permissions before any byte is written, so the text is never readable by more
  // users than the old file allowed.
  if (exists) {
    fs::permissions(temp, status.permissions(), fs::perm_options::replace, error);
    if (error) {
      std::fclose(out);
      return give_up();
    }
  }
  if (!WriteWhole(out, *updated)) return give_up();
  if (fs::file_size(temp, error) != updated->size() || error) return give_up();
  fs::rename(temp, target, error);
  if (error) return give_up();
  // The file now holds exactly what was written: the next read need not read it back.
  if (const std::optional<Stamp> stamp = StampOf(file))
    Keep(file, *stamp, true, std::move(*updated));

  return true;
}

}  // namespace koropon
