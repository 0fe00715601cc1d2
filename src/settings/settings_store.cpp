#include "settings/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "ports/log.h"

namespace koropon {

std::u16string CustomFolderKey(int n) {
  return u"カスタム" + std::u16string(1, static_cast<char16_t>(u'0' + n));
}

namespace {

// The power of ten of a number that no double can hold, from its digits and its exponent:
// negative for a fraction too small to show (0.000…1, or 1e-400), otherwise too large.
long long Magnitude(const std::string& number) {
  const std::size_t point = number.find('.');
  const std::size_t mark = number.find('e');
  const std::size_t mantissa_end = mark == std::string::npos ? number.size() : mark;
  const std::size_t first = number.find_first_not_of("0.", 0);
  if (first == std::string::npos || first >= mantissa_end) return -1;  // all zeros
  const std::size_t integer_end =
      point == std::string::npos || point > mantissa_end ? mantissa_end : point;
  // The first non-zero digit stands at 10^order.
  long long order = first < integer_end ? static_cast<long long>(integer_end - first) - 1
                                        : -static_cast<long long>(first - integer_end);
  if (mark != std::string::npos) {
    long long exponent = 0;
    const bool minus = number[mark + 1] == '-';
    for (std::size_t i = mark + 1; i < number.size(); ++i) {
      if (number[i] < '0' || number[i] > '9') continue;
      // Far beyond any double's range either way; saturating keeps the sum from overflowing.
      if (exponent < 1000000000) exponent = exponent * 10 + (number[i] - '0');
    }
    order += minus ? -exponent : exponent;
  }
  return order;
}

}  // namespace

std::int16_t LeadingNumber(const std::u16string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  // Copy the longest prefix that forms a number, in the form std::from_chars reads.
  std::string number;
  auto digits = [&] {
    std::size_t count = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++count)
      number.push_back(static_cast<char>(text[i]));
    return count;
  };
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == u'.') {
    number.push_back('.');
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  if (i < text.size() &&
      (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
    // The exponent counts only when digits follow it.
    std::size_t mark = i + 1;
    std::string exponent = "e";
    if (mark < text.size() && (text[mark] == u'+' || text[mark] == u'-'))
      exponent.push_back(static_cast<char>(text[mark++]));
    if (mark < text.size() && text[mark] >= u'0' && text[mark] <= u'9') {
      number += exponent;
      i = mark;
      digits();
    }
  }
  // A whole number, the launch counter's form, needs no floating-point reading (and so the
  // start maps no part of the C++ runtime for it): it is exact, and past the 16-bit range
  // its size no longer matters.
  if (number.find_first_not_of("0123456789") == std::string::npos) {
    long whole = 0;
    for (const char digit : number) whole = std::min(whole * 10 + (digit - '0'), 100000L);
    if (negative) whole = -whole;
    return static_cast<std::int16_t>(std::clamp(whole, -32768L, 32767L));
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) value = Magnitude(number) < 0 ? 0.0 : HUGE_VAL;
  if (negative) value = -value;
  if (value >= 32767.0) return 32767;
  if (value <= -32768.0) return -32768;
  return static_cast<std::int16_t>(std::nearbyint(value));  // ties to even
}

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Reads trim blanks from both ends of a value and drop one outer pair of quotes. A value
// that would lose something that way (a folder name ending in a space, say) is stored
// inside a pair of quotes, which every reader takes off again.
std::u16string StoredForm(const std::u16string& value) {
  if (value.empty()) return value;
  const char16_t first = value.front();
  const bool quoted =
      value.size() >= 2 && (first == u'"' || first == u'\'') && value.back() == first;
  if (IsBlank(first) || IsBlank(value.back()) || quoted) return u'"' + value + u'"';
  return value;
}

}  // namespace

SettingsStore::SettingsStore(Profile& profile, const SettingsFile& file)
    : profile_(profile), path_(file.Path()) {}

std::u16string SettingsStore::ReadIniString(const std::u16string& section,
                                            const std::u16string& key,
                                            const std::u16string& default_value) const {
  std::u16string value = profile_.ReadString(section, key, path_);
  return value.empty() ? default_value : value;
}

std::int16_t SettingsStore::ReadIniInteger(const std::u16string& section, const std::u16string& key,
                                           std::int16_t default_value) const {
  const std::u16string value = profile_.ReadString(section, key, path_);
  return value.empty() ? default_value : LeadingNumber(value);
}

bool SettingsStore::ReadIniBoolean(const std::u16string& section, const std::u16string& key,
                                   bool default_value) const {
  const std::u16string value = profile_.ReadString(section, key, path_);
  return value.empty() ? default_value : value == u"True";
}

void SettingsStore::Write(const std::u16string& section, const std::u16string& key,
                          const std::u16string& value) {
  // The writers return what the file holds afterwards; the log says why that is not `value`.
  const bool written = profile_.WriteString(section, key, value, path_);
  last_gave_up_ = !written && profile_.GaveUp();
  if (written) return;
  const std::u16string why =
      last_gave_up_ ? std::u16string(u"another program kept saving it") : profile_.WriteRefusal();
  LogFailure(LogArea::Settings, u"not written: [" + section + u"] " + key + u" in " + path_ +
                                    (why.empty() ? u"" : u": " + why));
}

std::u16string SettingsStore::WriteIniString(const std::u16string& section,
                                             const std::u16string& key,
                                             const std::u16string& value) {
  Write(section, key, StoredForm(value));
  return ReadIniString(section, key, u"");
}

std::int16_t SettingsStore::WriteIniInteger(const std::u16string& section,
                                            const std::u16string& key, std::int16_t value) {
  const std::string digits = std::to_string(value);
  Write(section, key, std::u16string(digits.begin(), digits.end()));
  return ReadIniInteger(section, key, 0);
}

bool SettingsStore::WriteIniBoolean(const std::u16string& section, const std::u16string& key,
                                    bool value) {
  Write(section, key, value ? u"True" : u"False");
  return ReadIniBoolean(section, key, false);
}

}  // namespace koropon
