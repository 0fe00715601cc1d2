#include "about/about_texts.h"

#include "settings/settings_store.h"

namespace koropon {
namespace {

std::u16string Decimal(long long value) {
  const std::string digits = std::to_string(value);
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
  return Decimal(LeadingNumber(stored)) + u"回目の起動です";
}

}  // namespace koropon
