/*
 * Reads the settings file whole, with its attributes and creation time, and puts a new state in
 * its place by way of a copy beside it. A write runs in a fixed order: read the original, write
 * the copy, let the profile functions edit it, flush it, then rename it over the original. The
 * FileBytes from the first step travels to the last, which takes the old metadata from it.
 */
#include "platform/win32/win32_settings_file.h"

#include "platform/win32/win32_text.h"

namespace koropon {

namespace {

// Closes its handle on every early return. Not copyable, since two owners would close one handle
// twice.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (ok()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closing is the last step that can fail before a copy counts as written.
  bool Close() {
    const bool closed = ok() && CloseHandle(handle_) != FALSE;
    // Reset even after a failed close, so that the destructor does not close the handle a second
    // time.
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

constexpr DWORD kChunk = 1 << 20;

}  // namespace

std::optional<FileBytes> ReadWholeFile(const std::u16string& path) {
  FileBytes file;
  FileHandle handle(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.ok()) {
    const DWORD error = GetLastError();
    // Only a missing file counts as empty: `exists` stays false, and ReplaceWith then has no
    // metadata to carry over.
    if (error == ERROR_FILE_NOT_FOUND) return file;
    return std::nullopt;  // no folder, no access, or held open by another program
  }
  file.exists = true;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle.get(), &information)) return std::nullopt;
  file.attributes = information.dwFileAttributes;
  file.created = information.ftCreationTime;
  std::string chunk(kChunk, '\0');
  DWORD got = 0;
  for (;;) {
    // A failure midway drops what was read, as a cut-off text could otherwise be written back as
    // the whole file. A successful read of 0 bytes is the end.
    if (!ReadFile(handle.get(), chunk.data(), kChunk, &got, nullptr)) return std::nullopt;
    if (got == 0) return file;
    file.bytes.append(chunk.data(), got);
  }
}

bool IsUnicodeForm(std::string_view bytes) {
  return bytes.size() >= 2 &&
         ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::string ToUnicodeForm(std::string_view ansi_bytes) {
  std::wstring text;
  // MultiByteToWideChar rejects a length of 0, so an empty file becomes the mark alone.
  if (!ansi_bytes.empty()) {
    const int byte_length = static_cast<int>(ansi_bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi_bytes.data(), byte_length, nullptr, 0);
    text.assign(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi_bytes.data(), byte_length, text.data(), length);
  }
  std::string bytes = "\xFF\xFE";
  // Low byte first: U+3042 becomes 42 30.
  for (const wchar_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

std::u16string WriteCopyName(const std::u16string& file) { return file + u".writing"; }

bool WriteNewFile(const std::u16string& path, std::string_view bytes) {
  // A read-only or hidden leftover would make CREATE_ALWAYS fail; the copy is ours to drop.
  SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
  FileHandle handle(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.ok()) return false;
  // 2.5 MiB go out as 1, 1 and 0.5 MiB; empty `bytes` skip the loop and leave an empty file.
  for (std::size_t done = 0; done < bytes.size();) {
    const DWORD part =
        static_cast<DWORD>(bytes.size() - done < kChunk ? bytes.size() - done : kChunk);
    DWORD written = 0;
    if (!WriteFile(handle.get(), bytes.data() + done, part, &written, nullptr) || written != part)
      return false;
    done += part;
  }
  return handle.Close();
}

bool FlushToDisk(const std::u16string& path) {
  // FlushFileBuffers needs write access. It covers the file's data, including what was written
  // through handles closed by now.
  FileHandle handle(CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.ok() && FlushFileBuffers(handle.get()) != FALSE && handle.Close();
}

bool ReplaceWith(const std::u16string& original, const std::u16string& copy, const FileBytes& was) {
  // A rename over the original is the one step. ReplaceFileW is not: Wine's moves the
  // original away first, and a kill at that moment leaves no file at all.
  if (was.exists) {
    FileHandle handle(CreateFileW(Wide(copy), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // The handle shares nothing, so it must be closed before the rename below can succeed.
    if (!handle.ok() || !SetFileTime(handle.get(), &was.created, nullptr, nullptr) ||
        !handle.Close())
      return false;
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((was.attributes & kKept) != 0 && !SetFileAttributesW(Wide(copy), was.attributes & kKept))
      return false;
  }
  return MoveFileExW(Wide(copy), Wide(original),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace koropon
