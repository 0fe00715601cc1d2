#include "platform/win32/win32_profile.h"

#include <string>

#include "platform/win32/win32_text.h"
#include "settings/profile_engine.h"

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

std::u16string Win32Profile::ReadString(const std::u16string& section, const std::u16string& key,
                                        const std::u16string& file) {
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
                               const std::u16string& value, const std::u16string& file) {
  for (const std::u16string* text : {&section, &key, &value})
    if (text->find_first_of(u"\r\n") != std::u16string::npos) return false;
  const std::optional<FileBytes> original = ReadWholeFile(file);
  if (!original || (original->attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  const FileForm form = ClassifyFile(original->bytes, GetACP());
  if (form == FileForm::Unreadable) {
    if (!told_ && left_alone_) left_alone_(file);
    told_ = true;
    return false;
  }
  // An ANSI file (or a new one) would get the text best-fitted or as `?`, and a Shift_JIS
  // one would be rewritten in the wrong code page: it moves to the Unicode form first,
  // every line kept.
  const bool fits = ExactAnsi(section) && ExactAnsi(key) && ExactAnsi(value);
  const bool convert =
      form == FileForm::ShiftJis || (!fits && !IsUnicodeForm(original->bytes));
  const std::u16string copy = WriteCopyName(file);
  bool written =
      WriteNewFile(copy, convert ? ToUnicodeForm(original->bytes, form == FileForm::ShiftJis
                                                                      ? kJapaneseCodePage
                                                                      : CP_ACP)
                                 : original->bytes) &&
      WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(copy)) != FALSE;
  // Wine may hold the written text in its cache until the file is flushed.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(copy));
  written = written && FlushToDisk(copy) && ReplaceWith(file, copy, *original);
  if (!written) DeleteFileW(Wide(copy));
  return written;
}

}  // namespace koropon
