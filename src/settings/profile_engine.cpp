#include "settings/profile_engine.h"

#include <algorithm>
#include <cstring>

namespace koropon {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kNone = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The first `c` in [from, to), or kNone. memchr keeps a scan of the whole file close to the
// speed of reading it.
std::size_t Find(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return kNone;
  const void* hit = std::memchr(text.data() + from, c, to - from);
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : kNone;
}

// One line: [begin, end) is its text, [end, next) its line break (empty on the last line
// when the file does not end with one).
struct Line {
  std::size_t begin = 0, end = 0, next = 0;
};

// Walks the lines of the content. The next LF is remembered across lines and a CR is only
// looked for up to it, so that a file of any line breaks is read in one pass.
class LineCursor {
 public:
  LineCursor(std::string_view text, std::size_t pos) : text_(text), pos_(pos) {}

  bool Next(Line& line) {
    if (pos_ >= text_.size()) return false;
    if (next_lf_ == kNone || next_lf_ < pos_) {
      next_lf_ = Find(text_, '\n', pos_, text_.size());
      if (next_lf_ == kNone) next_lf_ = text_.size();
    }
    std::size_t end = Find(text_, '\r', pos_, next_lf_);
    std::size_t next;
    if (end == kNone) {
      end = next_lf_;
      next = end < text_.size() ? end + 1 : end;
    } else {
      next = (end + 1 < text_.size() && text_[end + 1] == '\n') ? end + 2 : end + 1;
    }
    line = {pos_, end, next};
    pos_ = next;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_;
  std::size_t next_lf_ = kNone;
};

// The scanner shared by reading and writing: the rules of lines, names and comparison.
class Scanner {
 public:
  Scanner(std::string_view text, const ProfileDialect& dialect) : text_(text), dialect_(dialect) {
    start_ =
        dialect.skip_utf8_bom && text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
  }

  std::size_t start() const { return start_; }

  bool Lead(char c) const {
    return dialect_.is_lead_byte && dialect_.is_lead_byte(static_cast<unsigned char>(c));
  }

  // Names compare without regard to ASCII case; the second byte of a double-byte character
  // is never folded.
  bool SameName(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (Lead(a[i]) && i + 1 < a.size()) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        ++i;
      } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
        return false;
      }
    }
    return true;
  }

  // The name of the header line whose `[` is at `open`: up to the first `]` of the line,
  // or to its end, blanks trimmed.
  std::string_view HeaderName(std::size_t open) const {
    std::size_t i = open + 1;
    while (i < text_.size() && text_[i] != ']' && !IsBreak(text_[i]))
      i += (Lead(text_[i]) && i + 1 < text_.size() && !IsBreak(text_[i + 1])) ? 2 : 1;
    return TrimBlanks(text_.substr(open + 1, i - open - 1));
  }

  // The `[` of the first header line at or after `from`, or kNone. A `[` opens a section
  // only as the first non-blank character of its line.
  std::size_t NextHeader(std::size_t from) const {
    for (std::size_t open = Find(text_, '[', from, text_.size()); open != kNone;
         open = Find(text_, '[', open + 1, text_.size())) {
      std::size_t i = open;
      while (i > start_ && IsBlank(text_[i - 1])) --i;
      if (i == start_ || IsBreak(text_[i - 1])) return open;
    }
    return kNone;
  }

  // The first header line of the section named `name`, from the start of its line.
  std::optional<std::size_t> FindSection(std::string_view name) const {
    for (std::size_t open = NextHeader(start_); open != kNone; open = NextHeader(open + 1))
      if (MayBeNamed(open, name) && SameName(HeaderName(open), name)) return open;
    return std::nullopt;
  }

  // A quick look that rules out most other headers of a large file at their first bytes:
  // a header named `name` holds its bytes, ASCII case aside, right after its blanks.
  bool MayBeNamed(std::size_t open, std::string_view name) const {
    std::size_t i = open + 1;
    while (i < text_.size() && IsBlank(text_[i])) ++i;
    if (name.size() > text_.size() - i) return false;
    for (std::size_t k = 0; k < name.size(); ++k)
      if (FoldAscii(text_[i + k]) != FoldAscii(name[k])) return false;
    return true;
  }

  struct Body {
    std::optional<Line> key;          // the first line of the key, when the section has it
    std::size_t key_end = 0;          // just after the key's name on that line
    std::size_t equals = 0;           // its first `=`
    std::size_t insert = 0;           // just after the last non-blank line (its break included)
    bool insert_needs_break = false;  // that line is the last of the file and has no break
  };

  // Reads the lines of the section whose header `[` is at `open`, up to the next header.
  Body ScanSection(std::size_t open, std::string_view key) const {
    Body body;
    LineCursor lines(text_, open);
    Line line;
    lines.Next(line);  // the header line
    body.insert = line.next;
    body.insert_needs_break = line.next == line.end;
    while (lines.Next(line)) {
      std::size_t first = line.begin;
      while (first < line.end && IsBlank(text_[first])) ++first;
      if (first == line.end) continue;  // blank lines never end a section's body
      if (text_[first] == '[') break;
      body.insert = line.next;
      body.insert_needs_break = line.next == line.end;
      if (text_[first] == ';') continue;
      const std::size_t equals = Find(text_, '=', first, line.end);
      if (equals == kNone) continue;
      const std::string_view name = TrimBlanks(text_.substr(first, equals - first));
      if (SameName(name, key)) {
        body.key = line;
        body.key_end = first + name.size();
        body.equals = equals;
        return body;
      }
    }
    return body;
  }

  // The value as it reads: blanks trimmed, then one outer pair of the same quote removed.
  static std::string_view Unquote(std::string_view raw) {
    std::string_view value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }

  // The file's own line break: its first one, or the dialect's for a file without any.
  std::string_view FirstLineBreak() const {
    const std::size_t lf = Find(text_, '\n', start_, text_.size());
    const std::size_t cr = Find(text_, '\r', start_, lf == kNone ? text_.size() : lf);
    if (cr != kNone)
      return (cr + 1 < text_.size() && text_[cr + 1] == '\n') ? std::string_view("\r\n")
                                                              : std::string_view("\r");
    if (lf != kNone) return "\n";
    return dialect_.new_file_line_break;
  }

 private:
  std::string_view text_;
  const ProfileDialect& dialect_;
  std::size_t start_ = 0;
};

std::optional<std::string> ValueOf(std::string_view content, const Scanner& scanner,
                                   std::size_t open, std::string_view key) {
  const Scanner::Body body = scanner.ScanSection(open, TrimSpaces(key));
  if (!body.key) return std::nullopt;
  return std::string(
      Scanner::Unquote(content.substr(body.equals + 1, body.key->end - body.equals - 1)));
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != kNone;
}

}  // namespace

std::optional<std::string> ProfileEngine::Find(std::string_view content, std::string_view section,
                                               std::string_view key) const {
  const Scanner scanner(content, dialect_);
  const std::optional<std::size_t> open = scanner.FindSection(TrimSpaces(section));
  if (!open) return std::nullopt;
  return ValueOf(content, scanner, *open, key);
}

std::optional<std::string> ProfileEngine::Find(std::string_view content, SectionMemo& memo,
                                               std::string_view section,
                                               std::string_view key) const {
  const Scanner scanner(content, dialect_);
  section = TrimSpaces(section);
  auto it = std::find_if(memo.found_.begin(), memo.found_.end(),
                         [section](const auto& entry) { return entry.first == section; });
  if (it == memo.found_.end()) {
    memo.found_.emplace_back(std::string(section), scanner.FindSection(section));
    it = memo.found_.end() - 1;
  }
  if (!it->second) return std::nullopt;
  return ValueOf(content, scanner, *it->second, key);
}

SectionSearch::SectionSearch(const ProfileEngine& engine, std::string_view section)
    : engine_(engine), section_(TrimSpaces(section)) {}

bool SectionSearch::Feed(std::string_view bytes) {
  if (done_) return false;
  // Only whole lines are scanned: a header is known by what begins its line.
  std::size_t cut = bytes.find_last_of("\r\n");
  if (cut == kNone) {
    pending_.append(bytes);
    return true;
  }
  ++cut;
  if (pending_.empty()) {
    Scan(bytes.substr(0, cut));
  } else {
    pending_.append(bytes.substr(0, cut));
    Scan(pending_);
  }
  pending_.assign(done_ ? std::string_view() : bytes.substr(cut));
  return !done_;
}

std::optional<std::string> SectionSearch::Finish() {
  if (!done_ && !pending_.empty()) Scan(pending_);
  pending_.clear();
  done_ = true;
  return std::move(text_);
}

void SectionSearch::Scan(std::string_view lines) {
  // A byte-order mark counts only at the very start of the file; each later piece starts
  // at the start of a line.
  ProfileDialect dialect = engine_.dialect();
  dialect.skip_utf8_bom = dialect.skip_utf8_bom && at_file_start_;
  at_file_start_ = false;
  const Scanner scanner(lines, dialect);
  std::size_t from = 0;
  if (!text_) {
    const std::optional<std::size_t> open = scanner.FindSection(section_);
    if (!open) return;
    text_.emplace();
    from = *open;
  }
  std::size_t end = scanner.NextHeader(from + (text_->empty() ? 1 : 0));
  done_ = end != kNone;
  // The blanks before the next header's `[` begin its line, not this section's.
  if (done_)
    while (end > from && IsBlank(lines[end - 1])) --end;
  text_->append(lines.substr(from, done_ ? end - from : kNone));
}

std::optional<std::string> ProfileEngine::Set(std::string_view content, std::string_view section,
                                              std::string_view key, std::string_view value) const {
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
    return std::nullopt;
  section = TrimSpaces(section);
  key = TrimSpaces(key);

  // A name that would read back as another name is refused: the key could never be found
  // again, and every later write would add one more line.
  const std::string header = "[" + std::string(section) + "]";
  if (Scanner(header, dialect_).HeaderName(0) != section) return std::nullopt;
  if (TrimBlanks(key) != key || key.find('=') != kNone ||
      (!key.empty() && (key.front() == '[' || key.front() == ';'))) {
    return std::nullopt;
  }
  const std::string entry = std::string(key) + "=" + std::string(value);

  const Scanner scanner(content, dialect_);
  const std::string_view line_break = scanner.FirstLineBreak();
  std::string out;
  const std::optional<std::size_t> open = scanner.FindSection(section);
  if (!open) {
    // A new section goes at the very end, with no blank line before it.
    out.reserve(content.size() + header.size() + entry.size() + 3 * line_break.size());
    out.append(content);
    if (content.size() > scanner.start() && !IsBreak(content.back())) out.append(line_break);
    out.append(header).append(line_break).append(entry).append(line_break);
    return out;
  }
  const Scanner::Body body = scanner.ScanSection(*open, key);
  if (body.key) {
    // The key's line keeps its name as the file spells it; `=` follows the name directly.
    out.reserve(content.size() + value.size() + 1);
    out.append(content.substr(0, body.key_end)).append("=").append(value);
    out.append(content.substr(body.key->end));
    return out;
  }
  out.reserve(content.size() + entry.size() + 2 * line_break.size());
  out.append(content.substr(0, body.insert));
  if (body.insert_needs_break) out.append(line_break);
  out.append(entry).append(line_break);
  out.append(content.substr(body.insert));
  return out;
}

}  // namespace koropon
