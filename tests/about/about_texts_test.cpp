#include "about/about_texts.h"

#include <gtest/gtest.h>

#include "about/about_layout.h"
#include "about/contacts.h"
#include "text/utf.h"

namespace koropon {
namespace {

std::string Show(const std::u16string& text) { return ToUtf8(text); }

TEST(AboutTexts, ReleaseTextHasThreeLinesFromTheVersion) {
  struct Row {
    int major, minor, revision;
    std::u16string text;
  };
  // Lines are separated by CR LF with none after the last, and the numbers go in without padding
  // or grouping: 6789 stays 6789.
  const Row rows[] = {
      {1, 0, 0,
       u"1回目の公開です。\r\nそれ以外にいままで0回の改変と0回のちいさな更新がありました。\r\n"
       u"(Ver.1.0.0)"},
      {1, 1, 0,
       u"1回目の公開です。\r\nそれ以外にいままで1回の改変と0回のちいさな更新がありました。\r\n"
       u"(Ver.1.1.0)"},
      {12, 345, 6789,
       u"12回目の公開です。\r\nそれ以外にいままで345回の改変と6789回のちいさな更新がありました。"
       u"\r\n(Ver.12.345.6789)"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Show(ReleaseText(row.major, row.minor, row.revision)), Show(row.text))
        << row.major << "." << row.minor << "." << row.revision;
  }
}

TEST(AboutTexts, LaunchCountTakesTheLeadingNumberOfTheStoredText) {
  struct Row {
    std::u16string stored;
    std::u16string shown;
  };
  const Row rows[] = {
      {u"0", u"0回目の起動です"},
      {u"", u"0回目の起動です"},
      {u"1", u"1回目の起動です"},
      {u"5", u"5回目の起動です"},
      {u"12abc", u"12回目の起動です"},
      {u" 7", u"7回目の起動です"},
      {u"abc", u"0回目の起動です"},
      {u"007", u"7回目の起動です"},
      {u"-3", u"-3回目の起動です"},
      {u"32767", u"32767回目の起動です"},
      {u"99999", u"99999回目の起動です"},
      {u"1,234", u"1回目の起動です"},
      {u"-0", u"0回目の起動です"},
      {u"+5", u"5回目の起動です"},
      {u"2.9", u"2回目の起動です"},
      {u"\t0042回", u"42回目の起動です"},
      {u"- 5", u"0回目の起動です"},
      {u"１２", u"0回目の起動です"},
      {std::u16string(30, u'9'), std::u16string(30, u'9') + u"回目の起動です"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Show(LaunchCountText(row.stored)), Show(row.shown))
        << "stored \"" << Show(row.stored) << "\"";
  }
}

TEST(AboutTexts, TitleIsTheApplicationTitleBetweenNotes) {
  EXPECT_EQ(Show(TitleText(u"ころぽんナビ")), "♪ころぽんナビ♪");
  // Six characters of title plus two notes make eight UTF-16 units. The drawing gives each unit a
  // cell of its own, so this number also sets the title's width.
  EXPECT_EQ(TitleText(u"ころぽんナビ").size(), 8u);
}

TEST(AboutTexts, CreditNamesTheProjectAndTheYear) {
  const std::string credit = Show(kCreditNotice);
  EXPECT_NE(credit.find("2026"), std::string::npos);
  EXPECT_NE(credit.find("ころぽんナビ開発チーム"), std::string::npos);
}

TEST(Contacts, EntriesOfTheSelector) {
  const auto& entries = ContactEntries();
  const ContactEntry& mail = entries[0];
  EXPECT_EQ(Show(mail.caption), "メールアドレス");
  EXPECT_EQ(mail.text.find(u':'), std::u16string::npos) << "the label shows a bare address";
  EXPECT_NE(mail.text.find(u'@'), std::u16string::npos);
  EXPECT_EQ(Show(mail.link), "mailto:" + Show(mail.text));
  struct Row {
    int position;
    BannerPicture banner;
  };
  // The position is the index into the entries, so reordering them changes which banner the
  // selector brings up.
  const Row rows[] = {{0, BannerPicture::Site},
                      {1, BannerPicture::Site},
                      {2, BannerPicture::Site},
                      {3, BannerPicture::Music}};
  for (const Row& row : rows) {
    const ContactEntry& entry = entries[static_cast<std::size_t>(row.position)];
    SCOPED_TRACE(::testing::Message() << "entry " << row.position << " " << Show(entry.text));
    EXPECT_EQ(entry.banner, row.banner);
    EXPECT_FALSE(entry.caption.empty());
    EXPECT_TRUE(IsOpenableLink(entry.link));
    // Entry 0 is left out because its label shows the bare address while its link carries the
    // mailto: prefix.
    if (row.position > 0) {
      EXPECT_EQ(entry.link, entry.text) << "a web address is its own link";
    }
  }
}

TEST(Contacts, OnlyMailAndWebLinksGoToTheShell) {
  struct Row {
    std::u16string link;
    bool openable;
  };
  // The scheme may be in any letter case but has to be the very start of the text, so one blank in
  // front is enough to refuse it. Something must follow the scheme, and a control character such
  // as CR, LF or U+0085 refuses a link that begins well.
  const Row rows[] = {
      {u"mailto:koropon@example.com", true},
      {u"http://koropon.example.com/", true},
      {u"https://koropon.example.com/", true},
      {u"HTTPS://KOROPON.EXAMPLE.COM/", true},
      {u"MailTo:a@example.jp", true},
      {u"koropon@example.com", false},  // a bare address is no link
      {u"file:///etc/passwd", false},
      {u"C:\\Windows\\notepad.exe", false},
      {u"javascript:alert(1)", false},
      {u"ftp://example.com/", false},
      {u"https:", false},
      {u"mailto:", false},
      {u"", false},
      {u" https://example.com/", false},
      {u"httpx://example.com/", false},
      {u"https://example.com/\r\nnext", false},
      {u"https://example.com/\u0085", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsOpenableLink(row.link), row.openable) << "\"" << Show(row.link) << "\"";
  }
}

TEST(AboutLayout, LinkColoursOfEachLook) {
  const LinkColors hover = LinkColorsOf(LinkLook::Hover);
  EXPECT_EQ(hover.text, Color::Of(255, 0, 255));
  EXPECT_EQ(hover.background, Color::Of(255, 248, 224));
  const LinkColors rest = LinkColorsOf(LinkLook::Rest);
  EXPECT_EQ(rest.text, Color::Of(0, 0, 255));
  // The resting background is the system's button colour kept as a symbol, not a fixed RGB value
  // like the other three.
  EXPECT_EQ(rest.background, Color::System(SystemColor::ButtonFace));
}

TEST(AboutLayout, WhatLiesUnderThePointer) {
  using about_layout::kLinkLabel;
  // Boxes are left, top, width and height. The link covers x from 0 to 129 and y from 151 to 165:
  // the left and top edges belong to it, while 0 + 130 and 151 + 15 are already outside.
  const MeasuredLabels labels{{-1, 121, 250, 15}, {0, 151, 130, 15}, {-1, 182, 80, 12}};
  struct Row {
    const char* name;
    std::int32_t x, y;
    MouseTarget target;
  };
  // Only the link's measured box counts as Link. Other controls answer Control, and whatever is
  // merely drawn on the window, such as title and divider, answers Surface like empty space.
  const Row rows[] = {
      {"link at the window's left edge", 0, 151, MouseTarget::Link},
      {"link's last pixel", 129, 165, MouseTarget::Link},
      {"right of the measured link", 130, 155, MouseTarget::Surface},
      {"below the link", 10, 166, MouseTarget::Surface},
      {"the icon", 10, 10, MouseTarget::Control},
      {"the visible banner", 320, 120, MouseTarget::Control},
      {"the release text", 200, 80, MouseTarget::Control},
      {"the launch count", 300, 50, MouseTarget::Control},
      {"the credit notice", 5, 105, MouseTarget::Control},
      {"the feedback notice", 100, 125, MouseTarget::Control},
      {"the contact caption", 20, 185, MouseTarget::Control},
      {"the divider lies on the window", 200, 144, MouseTarget::Surface},
      {"the title lies on the window", 150, 10, MouseTarget::Surface},
      {"between the title and the count", 60, 50, MouseTarget::Surface},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MouseTargetAt(row.x, row.y, labels), row.target) << row.name;
  }
  // Sizing the link label to a measured 130 by 15 must give the very box used above, which ties
  // the hand-written numbers to the layout's own corner.
  EXPECT_EQ(AutoSized(kLinkLabel, 130, 15), labels.link);
}

}  // namespace
}  // namespace koropon
