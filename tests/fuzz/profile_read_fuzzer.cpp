// The engine's read path on any bytes: input = flags, section NUL key NUL content.
// Besides never failing on memory or undefined behaviour, a read must be one line's text,
// ignore spaces around the requested names and their ASCII case, and be unmoved by a later
// duplicate section or by lines before the first section.
#include <string>

#include "fuzz_input.h"
#include "settings/profile_engine.h"

namespace {

using koropon::ProfileEngine;

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const koropon::ProfileDialect dialect = koropon::fuzz::DialectOf(data[0]);
  const ProfileEngine engine(dialect);
  const auto fields = koropon::fuzz::Fields(input.substr(1), 3);
  const std::string_view section = fields[0], key = fields[1], content = fields[2];

  const std::optional<std::string> value = engine.Find(content, section, key);
  if (value) {
    FUZZ_CHECK(value->find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(content.find(*value) != std::string_view::npos);
  }

  const std::string padded_section = "  " + std::string(section) + " ";
  const std::string padded_key = " " + std::string(key) + "   ";
  FUZZ_CHECK(engine.Find(content, padded_section, padded_key) == value);
  // A memo of the sections, as a kept copy of the file reads through, changes nothing.
  koropon::SectionMemo memo;
  FUZZ_CHECK(engine.Find(content, memo, padded_section, padded_key) == value);
  FUZZ_CHECK(engine.Find(content, memo, section, key) == value);
  if (!dialect.is_lead_byte) FUZZ_CHECK(engine.Find(content, Upper(section), Upper(key)) == value);

  // A duplicate section further down is never read once the first one holds the key.
  if (value) {
    const std::string later =
        std::string(content) + "\n[" + std::string(section) + "]\n" + std::string(key) + "=later\n";
    FUZZ_CHECK(engine.Find(later, section, key) == value);
  }
  // Lines before the first section belong to none.
  const bool starts_with_mark = dialect.skip_utf8_bom && content.substr(0, 3) == "\xEF\xBB\xBF";
  if (!starts_with_mark) {
    const std::string prefixed = std::string(key) + "=before\n" + std::string(content);
    if (key.find_first_of("\r\n[") == std::string_view::npos)
      FUZZ_CHECK(engine.Find(prefixed, section, key) == value);
  }
  return 0;
}
