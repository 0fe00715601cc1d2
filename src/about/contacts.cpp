#include "about/contacts.h"

#include <string_view>

#include "about_contacts_config.h"

namespace koropon {
namespace {

bool StartsWithAsciiNoCase(const std::u16string& text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

const std::array<ContactEntry, kContactCount>& ContactEntries() {
  // The label shows the bare mail address; the shell gets it as a mailto: link, since a
  // bare address is no link at all.
  static const std::array<ContactEntry, kContactCount> entries = {{
      {u"メールアドレス", kContactMail, std::u16string(u"mailto:") + kContactMail,
       BannerPicture::Site},
      {u"ホームページアドレス", kContactHome, kContactHome, BannerPicture::Site},
      {u"サポート掲示板", kContactSupport, kContactSupport, BannerPicture::Site},
      {u"音楽共有掲示板", kContactMusic, kContactMusic, BannerPicture::Music},
  }};
  return entries;
}

bool IsOpenableLink(const std::u16string& link) {
  for (char16_t c : link) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // C0, DEL and C1 controls
  }
  for (std::u16string_view scheme : {u"mailto:", u"http:", u"https:"}) {
    if (StartsWithAsciiNoCase(link, scheme) && link.size() > scheme.size()) return true;
  }
  return false;
}

}  // namespace koropon
