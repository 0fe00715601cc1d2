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

}  // namespace

FileProfile::FileProfile(Disk& disk, ProfileDialect dialect, std::chrono::seconds stale_after)
    : disk_(disk), engine_(dialect), stale_after_(stale_after) {}

std::u16string FileProfile::ReadString(const std::u16string& section, const std::u16string& key,
                                       const std::u16string& file) {
  std::string content;
  if (ReadWhole(ToUtf8(file), content) != ReadResult::kRead) return {};
  const std::optional<std::string> value = engine_.Find(content, ToUtf8(section), ToUtf8(key));
  return value ? FromUtf8(*value) : std::u16string();
}

}  // namespace koropon
