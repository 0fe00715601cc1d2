/*
 * Checks how SettingsStore turns stored text into integers, booleans and strings and back, with a
 * fake profile in place of a file. A test puts text into the profile's map or writes through the
 * store, then compares the typed result, the text in the map, the recorded calls or the log lines.
 * Store and profile are built anew for each StoreTest, so no value and no read_only setting passes
 * from one to the next. The last two tests need no store.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "fakes/fake_profile.h"
#include "fakes/recorded_log.h"

namespace koropon {
namespace {

using testing::FakeProfile;

// This path is part of each key in the fake's map, so a store that joined folder, title and ending
// differently would miss the values put there.
const std::u16string kFile = u"C:\\Program\\ころぽんナビ.ini";

struct StoreTest : ::testing::Test {
  FakeProfile profile;
  SettingsStore store{profile, {u"C:\\Program", u"ころぽんナビ", u'\\'}};
  // Goes straight into the map, past the store, so a read can meet text that no writer of the
  // store would produce.
  void Stored(const std::u16string& value) {
    profile.values[{kFile, u"データ", u"起動回数"}] = value;
  }
};

TEST_F(StoreTest, TheFileIsTheTitlesIniInTheSettingsFolder) {
  store.WriteIniInteger(u"データ", u"起動回数", 3);
  EXPECT_EQ(profile.values.at({kFile, u"データ", u"起動回数"}), u"3");
  // The separator is added even if the folder already ends in one, hence the two backslashes after
  // C:.
  EXPECT_EQ((SettingsFile{u"C:\\", u"ころぽんナビ", u'\\'}.Path()), u"C:\\\\ころぽんナビ.ini");
  EXPECT_EQ((SettingsFile{u"/opt/k", u"ころぽんナビ", u'/'}.Path()), u"/opt/k/ころぽんナビ.ini");
}

// The longest number at the start of the text counts, after blanks, with a fraction and an E or D
// exponent; the rest is ignored. Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives
// 4. The result is then held within 16 bits: 32767.5 would round to 32768 and gives 32767.
TEST_F(StoreTest, IntegerReads) {
  struct Row {
    std::u16string stored;
    std::int16_t result;
  };
  // In the last row 400 zeros and a 1 make 1e-401; times 1e800 that is 1e399, too large for a
  // double, so the upper end is due although the digits alone look like zero.
  const Row rows[] = {
      {u"12", 12},
      {u"12abc", 12},
      {u"abc", 0},
      {u"-7", -7},
      {u"2.5", 2},
      {u"3.5", 4},
      {u"-2.5", -2},
      {u"1e3", 1000},
      {u"1D2", 100},
      {u"32767", 32767},
      {u"-32768", -32768},
      {u"  41", 41},
      {u"\t5x", 5},
      {u"0.5", 0},
      {u"1.5", 2},
      {u".5e1", 5},
      {u"1e", 1},
      {u"1e+", 1},
      {u"2E-1", 0},
      {u"+3", 3},
      {u"-", 0},
      {u".", 0},
      {u"1,5", 1},
      {u"１２", 0},
      {u"007", 7},
      {u"-0", 0},
      {u"-32769", -32768},
      {u"-00032768", -32768},
      // Out of the 16-bit range: the nearest end, never a wrap.
      {u"32768", 32767},
      {u"99999999999999999999", 32767},
      {u"-40000", -32768},
      {u"1e400", 32767},
      {u"-1e400", -32768},
      {u"1e-400", 0},
      {u"32767.5", 32767},
      // Beyond a double's range, told apart by the number's size, not by its exponent's sign.
      {u"0." + std::u16string(400, u'0') + u"1", 0},
      {u"-0." + std::u16string(400, u'0') + u"1", 0},
      {u"1" + std::u16string(400, u'0'), 32767},
      {u"-1" + std::u16string(400, u'0'), -32768},
      {u"100e-402", 0},
      {u"0.00001e-400", 0},
      {u"1e-99999999999999999999", 0},
      {u"1e99999999999999999999", 32767},
      {u"0." + std::u16string(400, u'0') + u"1e800", 32767},
  };
  for (const Row& row : rows) {
    Stored(row.stored);
    // No row expects the default of 99: text that holds no number reads as 0, and the default is
    // kept for empty or missing values.
    EXPECT_EQ(store.ReadIniInteger(u"データ", u"起動回数", 99), row.result)
        << "stored " << ::testing::PrintToString(std::u16string(row.stored));
  }
}

TEST_F(StoreTest, BooleanReadsOnlyExactTrue) {
  struct Row {
    const char16_t* stored;
    bool result;
  };
  const Row rows[] = {{u"True", true}, {u"true", false},  {u"TRUE", false}, {u"1", false},
                      {u"-1", false},  {u"False", false}, {u"yes", false},  {u"True ", false}};
  for (const Row& row : rows) {
    Stored(row.stored);
    EXPECT_EQ(store.ReadIniBoolean(u"データ", u"起動回数", true), row.result)
        << ::testing::PrintToString(std::u16string(row.stored));
  }
}

TEST_F(StoreTest, EmptyAndMissingReadAsTheDefault) {
  EXPECT_EQ(store.ReadIniString(u"データ", u"起動回数", u"0"), u"0");
  EXPECT_EQ(store.ReadIniInteger(u"データ", u"起動回数", 7), 7);
  EXPECT_TRUE(store.ReadIniBoolean(u"データ", u"起動回数", true));
  Stored(u"");
  EXPECT_EQ(store.ReadIniString(u"データ", u"起動回数", u"d"), u"d");
  EXPECT_EQ(store.ReadIniInteger(u"データ", u"起動回数", -5), -5);
  EXPECT_FALSE(store.ReadIniBoolean(u"データ", u"起動回数", false));
}

TEST_F(StoreTest, WritersStoreTheirTextAndReturnTheReadBack) {
  EXPECT_TRUE(store.WriteIniBoolean(u"フォルダ", u"エクスプローラ", true));
  EXPECT_EQ((profile.values[{kFile, u"フォルダ", u"エクスプローラ"}]), u"True");
  EXPECT_FALSE(store.WriteIniBoolean(u"フォルダ", u"エクスプローラ", false));
  EXPECT_EQ((profile.values[{kFile, u"フォルダ", u"エクスプローラ"}]), u"False");
  EXPECT_EQ(store.WriteIniInteger(u"データ", u"起動回数", -3), -3);
  EXPECT_EQ((profile.values[{kFile, u"データ", u"起動回数"}]), u"-3");
  EXPECT_EQ(store.WriteIniString(u"フォルダ", u"カスタム1", u""), u"");
  EXPECT_EQ(profile.values.count({kFile, u"フォルダ", u"カスタム1"}), 1u);
  EXPECT_EQ(store.ReadIniString(u"フォルダ", u"カスタム1", u"def"), u"def");
  // Each writer is one write and one read of the same key in the same file.
  ASSERT_GE(profile.calls.size(), 2u);
  // The read with "def" just above is the last call, so the writer's pair for カスタム1 lies before
  // it: the write third from the end, its read-back second.
  const auto& write = profile.calls[profile.calls.size() - 3];
  const auto& read = profile.calls[profile.calls.size() - 2];
  EXPECT_TRUE(write.write);
  EXPECT_FALSE(read.write);
  EXPECT_EQ(read.key, write.key);
  EXPECT_EQ(read.file, kFile);
}

TEST_F(StoreTest, FailedWriteReturnsWhatTheFileStillHolds) {
  Stored(u"41");
  profile.read_only = true;
  EXPECT_EQ(store.WriteIniInteger(u"データ", u"起動回数", 42), 41);
  // Nothing was stored under this key or the next, so the read-back gives the empty text and
  // false.
  EXPECT_EQ(store.WriteIniString(u"フォルダ", u"カスタム2", u"D:\\x"), u"");
  EXPECT_FALSE(store.WriteIniBoolean(u"フォルダ", u"フルパスをコピー", true));
}

TEST_F(StoreTest, EachFailedWriteLeavesOneLineNamingKeyAndFile) {
  testing::RecordedLog log;
  store.WriteIniInteger(u"データ", u"起動回数", 1);
  EXPECT_TRUE(log.lines().empty());  // a write that lands is no news
  profile.read_only = true;
  store.WriteIniInteger(u"データ", u"起動回数", 2);
  store.WriteIniString(u"フォルダ", u"カスタム2", u"D:\\x");
  store.WriteIniBoolean(u"フォルダ", u"フルパスをコピー", true);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, LogArea::Settings);
  EXPECT_EQ(lines[0].second, u"not written: [データ] 起動回数 in " + kFile);
  EXPECT_EQ(lines[1].second, u"not written: [フォルダ] カスタム2 in " + kFile);
  EXPECT_NE(lines[2].second.find(u"フルパスをコピー"), std::u16string::npos);
}

TEST(LogFailure, KeepsEachFailureOnOneLine) {
  testing::RecordedLog log;
  // Each control character becomes one blank, so the CR and the tab together leave two.
  LogFailure(LogArea::Folders, u"a\nb\r\tc");
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].second, u"a b  c");
}

// The key is also the name used in users' files, so another spelling would no longer find the
// folders saved there.
TEST(CustomFolderKey, IsKatakanaPlusDigit) {
  EXPECT_EQ(CustomFolderKey(1), u"カスタム1");
  EXPECT_EQ(CustomFolderKey(4), u"カスタム4");
}

}  // namespace
}  // namespace koropon
