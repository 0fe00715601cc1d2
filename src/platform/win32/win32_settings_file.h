#pragma once
// The settings file as a whole: which form it takes (the ANSI code page, or the Unicode form
// of the profile functions) and how a write replaces it through a copy beside it, so that a
// killed or failed write never leaves half a file.
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/win32_api.h"

namespace koropon {

struct FileBytes {
  bool exists = false;
  DWORD attributes = 0;
  FILETIME created{};
  std::string bytes;
};

// The whole file; an empty one that does not exist; nothing when it exists but cannot be
// read.
std::optional<FileBytes> ReadWholeFile(const std::u16string& path);

// A UTF-16 byte-order mark at the start: the profile functions read and write the file in
// Unicode.
bool IsUnicodeForm(std::string_view bytes);

// The same lines in the profile functions' Unicode form: UTF-16LE with a byte-order mark,
// converted from `code_page` (the ANSI code page unless said), every line, comment and line
// break kept.
std::string ToUnicodeForm(std::string_view ansi_bytes, UINT code_page = CP_ACP);
// `text` in that form.
std::string UnicodeFormOf(const std::u16string& text);

// The Japanese code page, the one the program's settings files were written in before they
// could move to the Unicode form.
inline constexpr UINT kJapaneseCodePage = 932;

// How a file without the Unicode form's mark can be read on a system whose ANSI code page is
// `ansi_code_page`.
enum class FileForm {
  Native,     // in the ANSI code page (or the Unicode form): the profile functions read it
  ShiftJis,   // this program's file from a Japanese system, read here on another code page
  Unreadable  // bytes that no form of the file holds: read and written by nothing
};
FileForm ClassifyFile(std::string_view bytes, UINT ansi_code_page);

// `text` in `code_page`, when every character of it is held there.
std::optional<std::string> Encoded(const std::u16string& text, UINT code_page);
std::u16string Decoded(std::string_view bytes, UINT code_page);

// The copy a write goes through. Its name is fixed, so a copy left by a killed write is
// overwritten by the next write and never piles up, and is found without listing a folder.
std::u16string WriteCopyName(const std::u16string& file);

// Writes `bytes` as the whole new content of `path`. Not yet on disk: the profile functions
// write to the file next, and one FlushToDisk after them covers both writers.
bool WriteNewFile(const std::u16string& path, std::string_view bytes);

// Flushes a file that another writer (the profile functions) has written, to disk.
bool FlushToDisk(const std::u16string& path);

// Gives `copy` the attributes (hidden, system, ...) and creation time the file it is to
// replace had (`was`), so that it can take that file's place.
bool ReadyToReplace(const std::u16string& copy, const FileBytes& was);
// Puts `copy` in the place of `original` in one step. On failure the original is as it was,
// and GetLastError says why.
bool ReplaceWith(const std::u16string& original, const std::u16string& copy);

}  // namespace koropon
