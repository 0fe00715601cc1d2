/*
 * Extracts a local path from a file URI, giving nothing as soon as one check fails. For a list,
 * the first line that is neither empty nor a comment goes through the same URI parser. That parser
 * strips white space, scheme and host, gathers the decoded path as bytes, and converts them to
 * UTF-16 in one go at the end.
 */
#include "folders/file_uri.h"

#include "text/utf.h"

namespace koropon {

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Only `text` is lowered, so `prefix` must already be lower case.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  c = Lower(c);
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::u16string> LocalPathOfFileUri(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  if (!StartsWithNoCase(text, u"file:")) return std::nullopt;
  std::u16string_view rest = text.substr(5);
  if (rest.substr(0, 2) == u"//") {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find(u'/');
    if (slash == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view host = rest.substr(0, slash);
    // The length test rejects longer hosts that merely begin with localhost.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, u"localhost")))
      return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest.front() != u'/') return std::nullopt;
  // Tested before decoding, so an escaped %3F or %23 still counts as part of the path.
  if (rest.find_first_of(u"?#") != std::u16string_view::npos) return std::nullopt;

  // The escapes stand for bytes of UTF-8; the rest is taken as it stands.
  std::string bytes;
  // Gathering bytes first lets a character spread over several escapes, such as %C3%A9, decode
  // whole.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != u'%') {
      bytes += ToUtf8(rest.substr(i, 1));
      continue;
    }
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    if (byte == '\0') return std::nullopt;
    bytes += byte;
    i += 2;
  }
  std::u16string path = FromUtf8(bytes);
  if (ToUtf8(path) != bytes) return std::nullopt;  // not UTF-8: no path of this system
  return path;
}

std::optional<std::u16string> FirstLocalPathOfUriList(std::string_view list) {
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // On the last line `end` is npos, and npos + 1 wraps to 0, which would yield the same list
    // again.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    return LocalPathOfFileUri(FromUtf8(line));
  }
  return std::nullopt;
}

}  // namespace koropon
