// The engine's write path on any bytes: input = flags, section NUL key NUL value NUL content.
// Properties: whether a write is refused depends on the names and the value only; a write
// followed by a read gives the value (as the read rules give it back); every other key of
// the file reads as before; only the edited line changes, every other byte stays; writing
// the same value again changes nothing, and neither does a detour through another value.
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "settings/profile_engine.h"

namespace {

using koropon::ProfileEngine;

std::string_view Trim(std::string_view s, bool tabs) {
  auto blank = [tabs](char c) { return c == ' ' || (tabs && c == '\t'); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The value as the read rules give it back: blanks trimmed, one outer pair of quotes gone.
std::string ReadsAs(std::string_view value) {
  value = Trim(value, true);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Names that look like sections and keys in the file, as probes of "every other key".
std::vector<std::pair<std::string, std::string>> Probes(std::string_view content) {
  std::vector<std::string> sections{""}, keys;
  std::size_t pos = 0;
  while (pos <= content.size() && sections.size() + keys.size() < 24) {
    std::size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = Trim(content.substr(pos, end - pos), true);
    if (!line.empty() && line.front() == '[') {
      sections.emplace_back(Trim(line.substr(1, line.find(']') - 1), true));
    } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
      keys.emplace_back(Trim(line.substr(0, equals), true));
    }
    pos = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> probes;
  for (const std::string& s : sections)
    for (const std::string& k : keys) probes.emplace_back(s, k);
  return probes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const ProfileEngine engine(koropon::fuzz::DialectOf(data[0]));
  const auto fields = koropon::fuzz::Fields(input.substr(1), 4);
  const std::string_view section = fields[0], key = fields[1], value = fields[2],
                         content = fields[3];

  const std::optional<std::string> written = engine.Set(content, section, key, value);
  FUZZ_CHECK(written.has_value() == engine.Set("", section, key, value).has_value());
  if (!written) return 0;
  const std::string& after = *written;

  FUZZ_CHECK(engine.Find(after, section, key) == ReadsAs(value));

  const std::string_view s = Trim(section, false), k = Trim(key, false);
  for (const auto& [ps, pk] : Probes(content)) {
    if (SameIgnoringAsciiCase(ps, s) && SameIgnoringAsciiCase(pk, k)) continue;
    FUZZ_CHECK(engine.Find(after, ps, pk) == engine.Find(content, ps, pk));
  }

  // Only one line of the old file changed (or none, when lines were only added).
  std::size_t prefix = 0;
  while (prefix < content.size() && prefix < after.size() && content[prefix] == after[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < content.size() - prefix && suffix < after.size() - prefix &&
         content[content.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  const std::string_view removed = content.substr(prefix, content.size() - prefix - suffix);
  FUZZ_CHECK(removed.find_first_of("\r\n") == std::string_view::npos);

  FUZZ_CHECK(engine.Set(after, section, key, value) == after);
  const std::optional<std::string> detour = engine.Set(after, section, key, "detour");
  FUZZ_CHECK(detour && engine.Set(*detour, section, key, value) == after);
  return 0;
}
