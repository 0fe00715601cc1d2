#include "platform/win32/win32_profile.h"

#include <string>

#include "platform/win32/win32_text.h"
#include "settings/profile_engine.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace koropon {

namespace {

bool IsShiftJisLeadByte(unsigned char byte) {
  return IsDBCSLeadByteEx(kJapaneseCodePage, byte) != FALSE;
}

// One value of a Shift_JIS file, found by the portable engine in its bytes.
std::u16string ReadShiftJis(const std::string& bytes, const std::u16string& section,
                            const std::u16string& key) {
  const std::optional<std::string> section_bytes = Encoded(section, kJapaneseCodePage);
  const std::optional<std::string> key_bytes = Encoded(key, kJapaneseCodePage);
  if (!section_bytes || !key_bytes) return {};
  ProfileDialect dialect;
  dialect.skip_utf8_bom = false;
  dialect.is_lead_byte = IsShiftJisLeadByte;
  const std::optional<std::string> value =
      ProfileEngine(dialect).Find(bytes, *section_bytes, *key_bytes);
  return value ? Decoded(*value, kJapaneseCodePage) : std::u16string();
}

// The file moved to the Unicode form with the value stored, as one text the program makes
// itself: Wine's profile functions write a whole file anew and drop its blank lines, and a
// file that changes form keeps every line. The text is edited in UTF-8, which holds every
// line of the decoded file; nothing when a name or the value cannot be edited so (the
// profile functions then store it).
std::optional<std::string> InUnicodeFormWith(std::string_view bytes, UINT code_page,
                                             const std::u16string& section,
                                             const std::u16string& key,
                                             const std::u16string& value) {
  for (const std::u16string* text : {&section, &key, &value})
    if (FromUtf8(ToUtf8(*text)) != *text) return std::nullopt;
  const std::u16string decoded = Decoded(bytes, code_page);
  ProfileDialect dialect;
  dialect.new_file_line_break = "\r\n";
  dialect.skip_utf8_bom = false;
  const std::optional<std::string> edited =
      ProfileEngine(dialect).Set(ToUtf8(decoded), ToUtf8(section), ToUtf8(key), ToUtf8(value));
  if (!edited) return std::nullopt;
  return UnicodeFormOf(FromUtf8(*edited));
}

// A save that is in progress, or another program's write, gets a moment to end.
constexpr int kWriteAttempts = 5;
constexpr DWORD kBusyRetryMs = 20;
// The names a write's copy may take: the first, or when a copy of that name cannot be made
// (held by a live writer, a folder in its place) the next.
constexpr int kCopyNames = 9;

std::u16string CopyName(const std::u16string& file, int n) {
  return n == 0 ? WriteCopyName(file) : WriteCopyName(file) + static_cast<char16_t>(u'0' + n);
}

// The settings file opened for the length of a write, shared for reading and renaming only.
class FileGuard {
 public:
  explicit FileGuard(const std::u16string& file)
      : handle_(CreateFileW(Wide(file), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
        busy_(handle_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {}
  ~FileGuard() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileGuard(const FileGuard&) = delete;
  FileGuard& operator=(const FileGuard&) = delete;
  // Another program has the file open for writing: it is saving it now.
  bool Busy() const { return busy_; }
  // The file is free again for the rename over it.
  void Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
  bool busy_;
};

enum class CopyStart { Started, FolderLocked, Failed };

// Writes `bytes` into the first copy name beside `target` that can be made; `copy` is then
// its name. A folder that refuses a new file is said apart: the file must go elsewhere.
CopyStart StartCopy(const std::u16string& target, const std::string& bytes, std::u16string& copy) {
  for (int n = 0; n < kCopyNames; ++n) {
    copy = CopyName(target, n);
    if (WriteNewFile(copy, bytes)) return CopyStart::Started;
    const DWORD error = GetLastError();
    const bool absent = GetFileAttributesW(Wide(copy)) == INVALID_FILE_ATTRIBUTES;
    DeleteFileW(Wide(copy));
    if (absent && (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT))
      return CopyStart::FolderLocked;
  }
  return CopyStart::Failed;
}

// Copies of the other names were left by writes that were killed: they go now, by name,
// without listing the folder. A copy a live writer holds open stays.
void RemoveLeftoverCopies(const std::u16string& target, const std::u16string& used) {
  for (int n = 0; n < kCopyNames; ++n) {
    const std::u16string name = CopyName(target, n);
    if (name != used) DeleteFileW(Wide(name));
  }
}

// A rename over `target` refused with `error` because a handle another program holds keeps
// the file from being replaced: the file is still there, neither read-only nor a folder, and
// the refusal is the one an open handle gives (Wine refuses the rename while any handle
// holds the file; Windows while one does not share deleting).
bool HeldByAnother(const std::u16string& target, DWORD error) {
  if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = GetFileAttributesW(Wide(target));
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b) {
  return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
         CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0 &&
         CompareFileTime(&a.ftCreationTime, &b.ftCreationTime) == 0;
}

}  // namespace

FileForm Win32Profile::FormOf(const std::u16string& file) {
  WIN32_FILE_ATTRIBUTE_DATA stamp{};
  if (!GetFileAttributesExW(Wide(file), GetFileExInfoStandard, &stamp)) {
    seen_ = {};
    return FileForm::Native;  // no file: the profile functions find nothing either
  }
  if (seen_.file == file && SameStamp(seen_.stamp, stamp)) return seen_.form;
  const std::optional<FileBytes> read = ReadWholeFile(file);
  if (!read) return FileForm::Native;  // held by another program: the functions try
  seen_.file = file;
  seen_.stamp = stamp;
  seen_.form = ClassifyFile(read->bytes, GetACP());
  seen_.bytes = seen_.form == FileForm::ShiftJis ? read->bytes : std::string();
  return seen_.form;
}

Win32Profile::Win32Profile(std::u16string own_file, std::u16string user_copy)
    : own_file_(std::move(own_file)), user_copy_(std::move(user_copy)) {}

const std::u16string& Win32Profile::Target(const std::u16string& file) const {
  if (!user_copy_.empty() && file == own_file_ &&
      GetFileAttributesW(Wide(user_copy_)) != INVALID_FILE_ATTRIBUTES)
    return user_copy_;
  return file;
}

std::u16string Win32Profile::ReadString(const std::u16string& section, const std::u16string& key,
                                        const std::u16string& requested) {
  const std::u16string& file = Target(requested);
  // The function cuts a long value to the buffer and then returns size - 1: read again with
  // a larger buffer until the whole value fits. Windows takes the size modulo 65536, so the
  // buffer grows to 65535 characters at most (far beyond any path).
  constexpr DWORD kLargest = 65535;
  const FileForm form = FormOf(file);
  if (form == FileForm::Unreadable) return {};
  if (form == FileForm::ShiftJis) return ReadShiftJis(seen_.bytes, section, key);
  std::wstring buffer(256, L'\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD copied =
        GetPrivateProfileStringW(Wide(section), Wide(key), L"", buffer.data(), size, Wide(file));
    if (copied + 1 < size || size >= kLargest) {
      buffer.resize(copied < size ? copied : size - 1);
      return FromWide(buffer.c_str(), buffer.size());
    }
    buffer.assign(size * 4 < kLargest ? size * 4 : kLargest, L'\0');
  }
}

bool Win32Profile::WriteString(const std::u16string& section, const std::u16string& key,
                               const std::u16string& value, const std::u16string& requested) {
  for (const std::u16string* text : {&section, &key, &value})
    if (text->find_first_of(u"\r\n") != std::u16string::npos) return false;
  gave_up_ = false;
  const std::u16string& file = Target(requested);
  for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
    const Outcome outcome = WriteOnce(section, key, value, file, file);
    if (outcome == Outcome::Written) return true;
    if (outcome == Outcome::FolderLocked && file == own_file_ && !user_copy_.empty()) {
      // The program's folder cannot be written (a protected program folder, a read-only
      // share): the file moves to the user's own settings folder, every line carried over,
      // and that copy is the one read from then on.
      CreateDirectoryW(Wide(ParentPath(user_copy_, u'\\')), nullptr);
      return WriteOnce(section, key, value, file, user_copy_) == Outcome::Written;
    }
    if (outcome != Outcome::Changed && outcome != Outcome::Busy) return false;
    // Another program saved the file meanwhile, or is saving it, or holds it open against
    // the rename: the change is made again on its text.
    Sleep(kBusyRetryMs);
  }
  gave_up_ = true;  // it kept changing, or stayed held
  return false;
}

Win32Profile::Outcome Win32Profile::WriteOnce(const std::u16string& section,
                                              const std::u16string& key,
                                              const std::u16string& value,
                                              const std::u16string& source,
                                              const std::u16string& target) {
  // Held open while the write runs, sharing reading and renaming only: an editor cannot
  // save in place meanwhile, and one that is saving now makes this wait and read again.
  FileGuard guard(source);
  if (guard.Busy()) return Outcome::Busy;
  const std::optional<FileBytes> original = ReadWholeFile(source);
  if (!original) return Outcome::Failed;
  if ((original->attributes & FILE_ATTRIBUTE_READONLY) != 0) return Outcome::Failed;
  const FileForm form = ClassifyFile(original->bytes, GetACP());
  if (form == FileForm::Unreadable) {
    if (!told_ && left_alone_) left_alone_(source);
    told_ = true;
    return Outcome::Failed;
  }
  // An ANSI file (or a new one) would get the text best-fitted or as `?`, and a Shift_JIS
  // one would be rewritten in the wrong code page: it moves to the Unicode form first,
  // every line kept.
  const bool fits = ExactAnsi(section) && ExactAnsi(key) && ExactAnsi(value);
  const bool convert = form == FileForm::ShiftJis || (!fits && !IsUnicodeForm(original->bytes));
  const UINT code_page = form == FileForm::ShiftJis ? kJapaneseCodePage : CP_ACP;
  const std::optional<std::string> whole =
      convert ? InUnicodeFormWith(original->bytes, code_page, section, key, value) : std::nullopt;
  const std::string base = whole     ? *whole
                           : convert ? ToUnicodeForm(original->bytes, code_page)
                                     : original->bytes;
  std::u16string copy;
  const CopyStart started = StartCopy(target, base, copy);
  if (started != CopyStart::Started)
    return started == CopyStart::FolderLocked ? Outcome::FolderLocked : Outcome::Failed;
  bool written = true;
  if (!whole) {
    written =
        WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(copy)) != FALSE;
    // Wine may hold the written text in its cache until the file is flushed.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(copy));
  }
  // Everything the copy needs is done before the last look at the file, so that nothing but
  // the rename follows that look.
  written = written && FlushToDisk(copy) && ReadyToReplace(copy, *original);
  // A save by rename since the read: this write's base is old. The guard goes first, as a
  // rename cannot replace a file that any handle holds open (Wine refuses it, and so does
  // Windows without POSIX renames). An editor's whole save that falls between this last look
  // and the rename is still replaced: no call renames on the condition that the file is what
  // was read. An editor that holds the file open at the rename makes it wait and start
  // again.
  guard.Release();
  const std::optional<FileBytes> now = written ? ReadWholeFile(source) : std::nullopt;
  const bool changed =
      written && (!now || now->bytes != original->bytes || now->exists != original->exists);
  bool refused_by_holder = false;
  if (written && !changed) {
    written = ReplaceWith(target, copy);
    refused_by_holder = !written && HeldByAnother(target, GetLastError());
  }
  if (!written) DeleteFileW(Wide(copy));
  if (written) RemoveLeftoverCopies(target, copy);
  if (changed) return Outcome::Changed;
  // Another program has the file open at this moment (an editor reading it): the write
  // waits its turn and starts again from the read, so whatever it saves meanwhile stays.
  if (refused_by_holder) return Outcome::Busy;
  return written ? Outcome::Written : Outcome::Failed;
}

}  // namespace koropon
