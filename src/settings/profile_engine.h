#pragma once
// The portable profile (INI) engine: finds and sets one value in the bytes of a settings
// file, by the rules the Windows profile functions follow, so that both builds read and
// write the same files alike. It works on bytes in the file's own encoding (UTF-8 on Linux,
// the ANSI code page where Windows files are read) and edits in place: a write changes one
// line, or adds lines, and keeps every other byte.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koropon {

// What differs between the builds' files; the rules themselves do not.
struct ProfileDialect {
  // The line break of a file that has none yet (CR LF in the Windows build, LF on Linux);
  // a file that has one keeps using its first.
  std::string_view new_file_line_break = "\n";
  // A UTF-8 byte-order mark at the very start is not part of the first line (Linux).
  bool skip_utf8_bom = true;
  // Double-byte code pages (Shift_JIS): true for a byte that starts a two-byte character,
  // whose second byte may look like an ASCII letter or `]`. Null for UTF-8 and single-byte
  // code pages, where no byte of a longer character is below 0x80.
  bool (*is_lead_byte)(unsigned char byte) = nullptr;
};

// Where the sections already asked for begin in one content, so that many reads of the
// same content do not each scan it from the start for their section. Valid only for the
// content it was filled from.
class SectionMemo {
 private:
  friend class ProfileEngine;
  // The requested name as given, and its first header (or none).
  std::vector<std::pair<std::string, std::optional<std::size_t>>> found_;
};

class ProfileEngine;

// Finds the first section of a name in a file that is read piece by piece, and keeps only
// that section's text: a large file is never held whole to read one value.
class SectionSearch {
 public:
  SectionSearch(const ProfileEngine& engine, std::string_view section);

  // The next bytes of the file. False once the section is complete: the rest is not needed.
  bool Feed(std::string_view bytes);
  // At the end of the file: the section's text, from its header line up to the next header
  // line (Find reads its values as it would in the whole file); nothing when the file has no
  // section of that name.
  std::optional<std::string> Finish();

 private:
  void Scan(std::string_view lines);

  const ProfileEngine& engine_;
  std::string section_;
  std::string pending_;  // the start of a line whose end has not come yet
  bool at_file_start_ = true;
  bool done_ = false;
  std::optional<std::string> text_;
};

class ProfileEngine {
 public:
  explicit ProfileEngine(ProfileDialect dialect = {}) : dialect_(dialect) {}

  // The value of `key` in `section` as the file holds it: blanks trimmed, one outer pair of
  // matching quotes removed. Nothing when the section or the key is missing; an empty value
  // is an empty text. The requested names are trimmed of spaces; names compare without
  // regard to ASCII case; the first section and the first key of a name hold.
  std::optional<std::string> Find(std::string_view content, std::string_view section,
                                  std::string_view key) const;

  // The same as Find, through a memo that was only ever used with this very content.
  std::optional<std::string> Find(std::string_view content, SectionMemo& memo,
                                  std::string_view section, std::string_view key) const;

  // The whole new content of the file after storing `value`; nothing when the write is
  // refused: a section, key or value holding CR, LF or NUL (it could add lines to the file),
  // or a name that the file could not give back (a section name with `]`, a key with `=`
  // or beginning with `[` or `;`, a name with a tab at either end).
  std::optional<std::string> Set(std::string_view content, std::string_view section,
                                 std::string_view key, std::string_view value) const;

  const ProfileDialect& dialect() const { return dialect_; }

 private:
  ProfileDialect dialect_;
};

}  // namespace koropon
