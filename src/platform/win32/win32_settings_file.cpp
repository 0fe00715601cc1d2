/*
 * Loads a settings file whole, works out which encoding its bytes are in, and puts a new version
 * in its place through a copy beside it. ReadWholeFile keeps the attributes and creation time
 * along with the bytes, because ReadyToReplace needs them later for the copy. A write fills the
 * copy with WriteNewFile, forces it out with FlushToDisk, and ends with ReplaceWith, the only step
 * that touches the original. Failures come back as false or an empty optional, not as exceptions
 * of this code's own.
 */
#include "platform/win32/win32_settings_file.h"

#include "platform/win32/win32_text.h"

namespace koropon {

namespace {

// Sole owner of a file handle, so every early return below closes it. Copying is deleted because
// two owners would close the same handle twice.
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
    // Forgotten even when closing failed, so the destructor does not close it again; a second
    // Close returns false.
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
    // A missing file is a normal result, with exists still false; ReadyToReplace then has nothing
    // to carry over.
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
    // A failure midway drops what was already read, so the caller never takes part of a file for
    // the whole. Success with zero bytes is the end of the file.
    if (!ReadFile(handle.get(), chunk.data(), kChunk, &got, nullptr)) return std::nullopt;
    if (got == 0) return file;
    file.bytes.append(chunk.data(), got);
  }
}

bool IsUnicodeForm(std::string_view bytes) {
  return bytes.size() >= 2 &&
         ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::u16string Decoded(std::string_view bytes, UINT code_page) {
  if (bytes.empty()) return {};
  const int byte_length = static_cast<int>(bytes.size());
  // Without MB_ERR_INVALID_CHARS, bad bytes do not make the conversion fail; DecodesWhole is the
  // strict test. This first call only measures, and the explicit length means no terminator is
  // counted.
  const int length = MultiByteToWideChar(code_page, 0, bytes.data(), byte_length, nullptr, 0);
  std::u16string text(static_cast<std::size_t>(length), u'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), byte_length,
                      reinterpret_cast<wchar_t*>(text.data()), length);
  return text;
}

std::optional<std::string> Encoded(const std::u16string& text, UINT code_page) {
  if (text.empty()) return std::string();
  BOOL used_default = FALSE;
  const int wide_length = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, Wide(text), wide_length,
                                         nullptr, 0, nullptr, &used_default);
  if (length <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, Wide(text), wide_length, bytes.data(),
                      length, nullptr, &used_default);
  // Converting back catches a character that changed on the way without being reported as
  // replaced.
  if (used_default || Decoded(bytes, code_page) != text) return std::nullopt;
  return bytes;
}

namespace {

// Section headers that only this program's settings files hold.
constexpr const char16_t* kOwnHeaders[] = {u"[フォルダ]", u"[データ]"};

bool HoldsOwnHeaders(std::string_view bytes, UINT code_page) {
  // One header is enough. A header that the code page cannot spell is skipped and does not count
  // against the file.
  for (const char16_t* header : kOwnHeaders) {
    const std::optional<std::string> encoded = Encoded(header, code_page);
    if (encoded && bytes.find(*encoded) != std::string_view::npos) return true;
  }
  return false;
}

bool DecodesWhole(std::string_view bytes, UINT code_page) {
  if (bytes.empty()) return true;
  // A zero byte converts without error, so it needs its own test. For example, "[" in UTF-16LE
  // without a mark is 5B 00, which would otherwise pass as ANSI text.
  if (bytes.find('\0') != std::string_view::npos) return false;
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

}  // namespace

FileForm ClassifyFile(std::string_view bytes, UINT ansi_code_page) {
  // The mark has to be tested first: UTF-16 text is full of zero bytes, which DecodesWhole
  // refuses.
  if (IsUnicodeForm(bytes)) return FileForm::Native;
  // The program's names as a Japanese system wrote them, which this code page does not
  // spell so (or cannot spell at all): a file carried from there. It is one only when all
  // of it is Shift_JIS; otherwise no form holds it.
  if (ansi_code_page != kJapaneseCodePage && !HoldsOwnHeaders(bytes, ansi_code_page) &&
      HoldsOwnHeaders(bytes, kJapaneseCodePage))
    return DecodesWhole(bytes, kJapaneseCodePage) ? FileForm::ShiftJis : FileForm::Unreadable;
  return DecodesWhole(bytes, ansi_code_page) ? FileForm::Native : FileForm::Unreadable;
}

std::string ToUnicodeForm(std::string_view ansi_bytes, UINT code_page) {
  return UnicodeFormOf(Decoded(ansi_bytes, code_page));
}

std::string UnicodeFormOf(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  // Low byte first, so U+30D5 becomes D5 30. Surrogate pairs pass through as two units, and empty
  // text gives the mark alone.
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  return bytes;
}

std::u16string WriteCopyName(const std::u16string& file) { return file + u".writing"; }

bool WriteNewFile(const std::u16string& path, std::string_view bytes) {
  // A read-only or hidden leftover would make CREATE_ALWAYS fail; the copy is ours to drop.
  SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_NORMAL);
  // Share mode 0 keeps other programs from opening the copy while it is half written.
  FileHandle handle(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.ok()) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    // At most kChunk bytes go out per call: 2.5 MiB is written as 1048576, 1048576 and 524288
    // bytes. Empty input skips the loop and leaves an empty file.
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
  // Opened for writing although nothing is written, because FlushFileBuffers requires that access.
  FileHandle handle(CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  return handle.ok() && FlushFileBuffers(handle.get()) != FALSE && handle.Close();
}

bool ReadyToReplace(const std::u16string& copy, const FileBytes& was) {
  if (!was.exists) return true;
  FileHandle handle(CreateFileW(Wide(copy), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  // Only the creation time is set; the null arguments leave the access and write times alone.
  if (!handle.ok() || !SetFileTime(handle.get(), &was.created, nullptr, nullptr) || !handle.Close())
    return false;
  // Read-only is not among the kept bits: attributes 0x3 (read-only and hidden) give the copy 0x2.
  // With no kept bit set, the copy's own attributes stay.
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  return (was.attributes & kKept) == 0 || SetFileAttributesW(Wide(copy), was.attributes & kKept);
}

bool ReplaceWith(const std::u16string& original, const std::u16string& copy) {
  // A rename over the original is the one step. ReplaceFileW is not: Wine's moves the
  // original away first, and a kill at that moment leaves no file at all.
  return MoveFileExW(Wide(copy), Wide(original),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace koropon
