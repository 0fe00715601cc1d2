/*
 * Checks the menus as data, without a window or a tray. MakeFolderMenu and MakeSettingsMenu build
 * the fixed design, which is compared entry by entry; FindEntry looks entries up by name and
 * index, and ApplyCaptionRule rewrites the captions of one custom folder in both menus.
 * NativeMenuText turns a caption into the text a native menu needs to show it literally. The
 * caption table rebuilds both menus for each row, so no row depends on another.
 */
#include "tray/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koropon {
namespace {

struct Row {
  const char16_t* name;
  int index;  // -1: the entry is no member of a menu array
  const char16_t* caption;
  bool checkable;
};

// Compares by position, so the order of entries is part of the design. A new menu has every entry
// enabled and none marked.
void ExpectMenu(const Menu& menu, const char16_t* name, const std::vector<Row>& rows) {
  EXPECT_EQ(menu.name, name);
  // Stops here on a wrong count, since the loop indexes both lists.
  ASSERT_EQ(menu.entries.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const MenuEntry& entry = menu.entries[i];
    const Row& row = rows[i];
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(entry.name, row.name);
    if (row.index < 0) {
      EXPECT_FALSE(entry.index.has_value());
    } else {
      EXPECT_EQ(entry.index, std::optional<std::int16_t>(static_cast<std::int16_t>(row.index)));
    }
    EXPECT_EQ(entry.caption, row.caption);
    EXPECT_EQ(entry.IsSeparator(), std::u16string(row.caption) == u"-");
    EXPECT_EQ(entry.checkable, row.checkable);
    EXPECT_FALSE(entry.checked);
    EXPECT_TRUE(entry.enabled);
  }
}

// The indexes are not positions: 開く has only 3 and 10, and 10 also occurs under ころぽん, so an entry
// is known by name and index together.
TEST(Menus, FolderMenuAsDesigned) {
  ExpectMenu(MakeFolderMenu(), u"めいん",
             {
                 {u"ころぽん", 0, u"Windowsフォルダ", false},
                 {u"ころぽん", 1, u"Systemフォルダ", false},
                 {u"ころぽん", 2, u"Temporaryフォルダ", false},
                 {u"ころぽん", 3, u"My Documents", false},
                 {u"ころぽん", 4, u"おきにいり", false},
                 {u"ころぽん", 5, u"スタートアップ", false},
                 {u"ころぽん", 6, u"FONTS", false},
                 {u"ころぽん", 7, u"SendTo", false},
                 {u"ころぽん", 8, u"未設定1[任意設定]", false},
                 {u"ころぽん", 9, u"未設定2[任意設定]", false},
                 {u"ころぽん", 10, u"未設定3[任意設定]", false},
                 {u"ころぽん", 11, u"未設定4[任意設定]", false},
                 {u"ころぽん", 12, u"このフォルダ", false},
                 {u"ころぽん", 13, u"クリップボードにコピーされたフォルダ", false},
                 {u"P1", -1, u"-", false},
                 {u"開く", 3, u"コントロールパネルを開く", false},
                 {u"開く", 10, u"ごみ箱を開く", false},
             });
}

// Three entries can carry a mark, the options without an index; へるぷ, 情報 and 終了 are plain commands.
TEST(Menus, SettingsMenuAsDesigned) {
  ExpectMenu(MakeSettingsMenu(), u"めにゅー",
             {
                 {u"設定", 0, u"任意フォルダ1[設定/変更]", false},
                 {u"設定", 1, u"任意フォルダ2[設定/変更]", false},
                 {u"設定", 2, u"任意フォルダ3[設定/変更]", false},
                 {u"設定", 3, u"任意フォルダ4[設定/変更]", false},
                 {u"エクスプローラで開く", -1, u"エクスプローラで開く", true},
                 {u"フルパスをコピー", -1, u"フルパスをコピー", true},
                 {u"いつでもフォルダを開く", -1, u"いつでもフォルダを開く", true},
                 {u"B", -1, u"-", false},
                 {u"へるぷ", -1, u"へるぷ", false},
                 {u"情報", -1, u"情報", false},
                 {u"終了", -1, u"終了", false},
             });
}

TEST(Menus, FindEntryMatchesNameAndIndex) {
  Menu menu = MakeFolderMenu();
  ASSERT_NE(FindEntry(menu, u"開く", 10), nullptr);
  EXPECT_EQ(FindEntry(menu, u"開く", 10)->caption, u"ごみ箱を開く");
  EXPECT_EQ(FindEntry(menu, u"開く", 4), nullptr);  // the array has only 3 and 10
  // ころぽん runs from 0 to 13, so 14 is one past the end.
  EXPECT_EQ(FindEntry(menu, u"ころぽん", 14), nullptr);
  EXPECT_EQ(FindEntry(menu, u"ころぽん"), nullptr);  // members always carry their index
  EXPECT_NE(FindEntry(menu, u"P1"), nullptr);
}

TEST(CaptionRule, Table) {
  struct CaptionRow {
    char16_t separator;
    int n;
    std::u16string path;
    std::u16string folder_caption;
    std::u16string settings_caption;
  };
  const std::u16string x64(64, u'x');
  // A leaf of 64 astral characters (128 UTF-16 units) fits; one more does not.
  std::u16string astral64;
  // Each of these characters is a surrogate pair, so a limit counted in UTF-16 units would cut
  // this string in half.
  for (int i = 0; i < 64; ++i) astral64 += u"𠮷";
  // The part after the last separator becomes the caption, and an empty one gives the default.
  // Only the given separator splits: with / the path C:\Work stays whole. x64.substr(1) is 63
  // units, so the pair after it is character 64 at units 64 and 65; the pair is kept and the z
  // gives way to the ellipsis. The path of 10 << 20 characters, over ten million, also has to come
  // out as 64 and an ellipsis.
  const CaptionRow rows[] = {
      {u'\\', 2, u"D:\\Photos\\2001", u"2001[任意設定]", u"2001[設定/変更]"},
      {u'\\', 1, u"C:\\", u"未設定1[任意設定]", u"任意フォルダ1[設定/変更]"},  // drive root
      {u'\\', 3, u"", u"未設定3[任意設定]", u"任意フォルダ3[設定/変更]"},
      {u'\\', 4, u"C:\\Work\\", u"未設定4[任意設定]", u"任意フォルダ4[設定/変更]"},
      {u'\\', 1, u"Work", u"Work[任意設定]", u"Work[設定/変更]"},  // no separator: all of it
      {u'\\', 1, u"C:\\ソフト\\表", u"表[任意設定]", u"表[設定/変更]"},
      {u'\\', 2, u"/home/a/b", u"/home/a/b[任意設定]", u"/home/a/b[設定/変更]"},
      {u'/', 2, u"/home/a/写真", u"写真[任意設定]", u"写真[設定/変更]"},
      {u'/', 1, u"/", u"/[任意設定]", u"/[設定/変更]"},  // a lone separator is its own leaf
      {u'/', 1, u"/mnt/", u"未設定1[任意設定]", u"任意フォルダ1[設定/変更]"},
      {u'/', 4, u"C:\\Work", u"C:\\Work[任意設定]", u"C:\\Work[設定/変更]"},
      // Long leaves: 64 characters, then an ellipsis.
      {u'/', 1, u"/a/" + x64, x64 + u"[任意設定]", x64 + u"[設定/変更]"},
      {u'/', 1, u"/a/" + x64 + u"y", x64 + u"…[任意設定]", x64 + u"…[設定/変更]"},
      {u'\\', 2, u"C:\\" + std::u16string(10 << 20, u'表'),
       std::u16string(64, u'表') + u"…[任意設定]", std::u16string(64, u'表') + u"…[設定/変更]"},
      {u'/', 3, u"/" + astral64, astral64 + u"[任意設定]", astral64 + u"[設定/変更]"},
      {u'/', 3, u"/" + astral64 + u"𠮷", astral64 + u"…[任意設定]", astral64 + u"…[設定/変更]"},
      {u'/', 3, u"/" + x64.substr(1) + u"𠮷z", x64.substr(1) + u"𠮷…[任意設定]",
       x64.substr(1) + u"𠮷…[設定/変更]"},  // never cut inside a pair
  };
  for (const CaptionRow& row : rows) {
    SCOPED_TRACE("row " + std::to_string(&row - rows));
    Menu folder = MakeFolderMenu();
    Menu settings = MakeSettingsMenu();
    ApplyCaptionRule(folder, settings, row.n, row.path, row.separator);
    EXPECT_EQ(FindEntry(folder, u"ころぽん", static_cast<std::int16_t>(row.n + 7))->caption,
              row.folder_caption);
    EXPECT_EQ(FindEntry(settings, u"設定", static_cast<std::int16_t>(row.n - 1))->caption,
              row.settings_caption);
    // No other entry changes.
    Menu folder_design = MakeFolderMenu();
    Menu settings_design = MakeSettingsMenu();
    for (std::size_t i = 0; i < folder.entries.size(); ++i) {
      // The name is needed here: for folder 3 the changed entry is ころぽん 10, and 開く 10 has the same
      // index but must keep its caption.
      if (folder.entries[i].index != row.n + 7 || folder.entries[i].name != u"ころぽん") {
        EXPECT_EQ(folder.entries[i].caption, folder_design.entries[i].caption) << i;
      }
    }
    for (std::size_t i = 0; i < settings.entries.size(); ++i) {
      // The index is enough here, as only 設定 entries have one; an entry without an index is
      // unequal to any number and so gets checked.
      if (settings.entries[i].index != row.n - 1) {
        EXPECT_EQ(settings.entries[i].caption, settings_design.entries[i].caption) << i;
      }
    }
  }
}

}  // namespace
}  // namespace koropon

namespace koropon {
namespace {

// What each menu format is handed for a caption, so that it shows the caption as it is.
TEST(NativeMenuText, EachFormShowsTheCaptionAsItIs) {
  struct Row {
    const char16_t* caption;
    const char16_t* qt;        // QAction: "&&" shows "&"
    const char16_t* win32;     // menu item: "&&" shows "&"
    const char16_t* exported;  // Qt's first "&" becomes "_"; the dbusmenu label's "__" is "_"
  };
  // A single ampersand would be taken as an access key mark, so it is doubled to show. In the
  // exported form only the first is doubled, and each underscore as well: a&b&c becomes a&&b&c and
  // my_photos becomes my__photos. Tabs and line breaks turn into spaces, and the other control
  // characters here into visible symbols.
  const std::vector<Row> rows = {
      {u"Work[任意設定]", u"Work[任意設定]", u"Work[任意設定]", u"Work[任意設定]"},
      {u"R&D", u"R&&D", u"R&&D", u"R&&D"},
      {u"a&b&c", u"a&&b&&c", u"a&&b&&c", u"a&&b&c"},
      {u"&&", u"&&&&", u"&&&&", u"&&&"},
      {u"end&", u"end&&", u"end&&", u"end&&"},
      {u"my_photos", u"my_photos", u"my_photos", u"my__photos"},
      {u"__init__", u"__init__", u"__init__", u"____init____"},
      {u"a_&b", u"a_&&b", u"a_&&b", u"a__&&b"},
      {u"tab\there", u"tab here", u"tab here", u"tab here"},
      {u"back\bspace", u"back␈space", u"back␈space", u"back␈space"},
      {u"two\nlines\r\v\f", u"two lines   ", u"two lines   ", u"two lines   "},
      {u"\x1e\x1f", u"␞␟", u"␞␟", u"␞␟"},
      {u"del\x7f", u"del␡", u"del␡", u"del␡"},
      {u"写真 (2001) ~ 100% #1 $HOME", u"写真 (2001) ~ 100% #1 $HOME",
       u"写真 (2001) ~ 100% #1 $HOME", u"写真 (2001) ~ 100% #1 $HOME"},
      {u"😀", u"😀", u"😀", u"😀"},
      {u"", u"", u"", u""},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    // Built from a pointer, this string ends at the first NUL, so a caption with a NUL inside
    // needs the separate check after the loop.
    const std::u16string caption = row.caption;
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(NativeMenuText(caption, MenuTextForm::QtAction), row.qt);
    EXPECT_EQ(NativeMenuText(caption, MenuTextForm::Win32Item), row.win32);
    EXPECT_EQ(NativeMenuText(caption, MenuTextForm::QtExported), row.exported);
  }
  // A NUL inside a caption shows too, and ends no native text early.
  EXPECT_EQ(NativeMenuText(std::u16string(u"a\0b", 3), MenuTextForm::Win32Item), u"a␀b");
}

}  // namespace
}  // namespace koropon
