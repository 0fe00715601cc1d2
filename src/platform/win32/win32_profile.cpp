#include "platform/win32/win32_profile.h"

#include <string>

#include "platform/win32/win32_settings_file.h"
#include "platform/win32/win32_text.h"

namespace koropon {

std::u16string Win32Profile::ReadString(const std::u16string& section, const std::u16string& key,
                                        const std::u16string& file) {
  // The function cuts a long value to the buffer and then returns size - 1: read again with
  // a larger buffer until the whole value fits. Windows takes the size modulo 65536, so the
  // buffer grows to 65535 characters at most (far beyond any path).
  constexpr DWORD kLargest = 65535;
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
  // An ANSI file (or a new one) would get the text best-fitted or as `?`: it moves to the
  // Unicode form first, every line kept.
  const bool fits = ExactAnsi(section) && ExactAnsi(key) && ExactAnsi(value);
  const bool convert = !fits && !IsUnicodeForm(original->bytes);
  const std::u16string copy = WriteCopyName(file);
  bool written =
      WriteNewFile(copy, convert ? ToUnicodeForm(original->bytes) : original->bytes) &&
      WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(copy)) != FALSE;
  // Wine may hold the written text in its cache until the file is flushed.
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, Wide(copy));
  written = written && FlushToDisk(copy) && ReplaceWith(file, copy, *original);
  if (!written) DeleteFileW(Wide(copy));
  return written;
}

}  // namespace koropon
