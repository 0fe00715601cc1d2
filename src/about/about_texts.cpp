#include "about/about_texts.h"

namespace koropon {
namespace {

std::u16string Decimal(long long value) {
  const std::string digits = std::to_string(value);
  // Widening char by char is enough, because std::to_string gives only ASCII digits and a minus
  // sign.
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string TitleText(const std::u16string& app_title) { return u"♪" + app_title + u"♪"; }

std::u16string ReleaseText(int major, int minor, int revision) {
  const std::u16string m = Decimal(major);
  const std::u16string n = Decimal(minor);
  const std::u16string r = Decimal(revision);
  return m + u"回目の公開です。\r\n" + u"それ以外にいままで" + n + u"回の改変と" + r +
         u"回のちいさな更新がありました。\r\n" + u"(Ver." + m + u"." + n + u"." + r + u")";
}

std::u16string LaunchCountText(const std::u16string& stored) {
  // The digits themselves, not a number read into some integer type: a hand-edited count
  // shows as it stands however large it is.
  std::size_t i = 0;
  while (i < stored.size() && (stored[i] == u' ' || stored[i] == u'\t')) ++i;
  const bool negative = i < stored.size() && stored[i] == u'-';
  if (i < stored.size() && (stored[i] == u'-' || stored[i] == u'+')) ++i;
  auto digit = [&](std::size_t at) {
    // The bounds test comes first, so the scans stop at the end of the text, even an empty one.
    return at < stored.size() && stored[at] >= u'0' && stored[at] <= u'9';
  };
  while (digit(i) && stored[i] == u'0' && digit(i + 1)) ++i;  // leading zeros
  std::size_t end = i;
  while (digit(end)) ++end;
  std::u16string number = end == i ? u"0" : stored.substr(i, end - i);
  // The sign returns only before a nonzero number: "-007x" gives "-7", but "-0" and a lone "-"
  // give "0".
  if (negative && number != u"0") number.insert(number.begin(), u'-');
  return number + u"回目の起動です";
}

}  // namespace koropon
