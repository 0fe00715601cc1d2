// Where the Linux build keeps its settings, and a file beside an installed program carried
// over into the user's folder at its first write, on real files.
#include "settings/settings_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/qt/posix_disk.h"
#include "settings/file_profile.h"
#include "settings/settings_store.h"
#include "settings/temp_dir.h"
#include "text/utf.h"

namespace koropon {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// A folder matches by whole path parts, not by leading letters: /usr/lib/koropon-navi counts,
// /usrlocal/koropon and /optional do not. The root and the empty path count too.
TEST(SettingsLocation, SystemFolders) {
  struct Row {
    const char16_t* path;
    bool system;
  };
  const Row rows[] = {
      {u"/usr/lib/koropon-navi", true},
      {u"/usr", true},
      {u"/usr/local/lib/koropon-navi", true},
      {u"/opt/koropon-navi", true},
      {u"/bin", true},
      {u"/sbin", true},
      {u"/lib/x86_64-linux-gnu", true},
      {u"/etc/xdg", true},
      {u"/var/lib/koropon", true},
      {u"/", true},
      {u"", true},
      {u"/usrlocal/koropon", false},
      {u"/optional", false},
      {u"/root/tools", false},
      {u"/home/user/koropon", false},
      {u"/tmp/koropon", false},
      {u"/srvx", false},
      {u"/media/stick/koropon", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.path));
    EXPECT_EQ(IsSystemFolder(row.path), row.system);
  }
}

// By the rows, the three flags of a program folder mean the user's own, writable, and run by root.
// With a user folder known, settings stay beside the program only if the first two hold and root
// is not running from a system folder. Otherwise they go to the user's folder, and the program's
// folder becomes read_dir.
TEST(SettingsLocation, PortableCopyOrTheUsersFolder) {
  const std::u16string user = u"/home/u/.config/koropon-navi";
  struct Row {
    const char* row;
    ProgramFolder program;
    std::u16string user_dir;
    SettingsPlace want;
  };
  // The three rows for root have the same flags, so the path alone decides: /usr/lib and /opt lead
  // to the user's folder, /root/koropon keeps its own. An empty user folder overrides the flags,
  // as the last row shows with all three false.
  const Row rows[] = {
      {"user's own unpacked copy",
       {u"/home/u/koropon", true, true, false},
       user,
       {u"/home/u/koropon", u""}},
      {"user's copy on a read-only stick",
       {u"/media/u/stick", true, false, false},
       user,
       {user, u"/media/u/stick"}},
      {"installed for everyone",
       {u"/usr/lib/koropon-navi", false, false, false},
       user,
       {user, u"/usr/lib/koropon-navi"}},
      {"root's installed program, writable to root",
       {u"/usr/lib/koropon-navi", true, true, true},
       user,
       {user, u"/usr/lib/koropon-navi"}},
      {"root under /opt",
       {u"/opt/koropon-navi", true, true, true},
       user,
       {user, u"/opt/koropon-navi"}},
      {"root's own copy in its home",
       {u"/root/koropon", true, true, true},
       user,
       {u"/root/koropon", u""}},
      {"another user's folder, writable",
       {u"/home/v/koropon", false, true, false},
       user,
       {user, u"/home/v/koropon"}},
      {"no home: beside the program, as before",
       {u"/usr/lib/koropon-navi", false, false, false},
       u"",
       {u"/usr/lib/koropon-navi", u""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    const SettingsPlace got = ChooseSettingsPlace(row.program, row.user_dir);
    EXPECT_EQ(ToUtf8(got.dir), ToUtf8(row.want.dir));
    EXPECT_EQ(ToUtf8(got.read_dir), ToUtf8(row.want.read_dir));
  }
}

// A settings file beside the program, with what the program never writes itself: a comment,
// a blank line, a section and a key of someone else's.
constexpr char kOldText[] =
    "; kept by hand\n"
    "[フォルダ]\n"
    "カスタム1=/srv/共有\n"
    "エクスプローラ=True\n"
    "\n"
    "[データ]\n"
    "起動回数=41\n"
    "[メモ]\n"
    "だれか=のもの\n";

// Works on real files in one temporary folder. Members are built in the order they are declared,
// and that order counts: the two folders come from dir_, files_ from disk_, and carried_ from all
// of these.
class CarryOverTest : public ::testing::Test {
 protected:
  // carried_ is already built when this runs, so the old file appears only after its constructor
  // and has to be found at the time of a read or write.
  void SetUp() override {
    fs::create_directories(program_dir_);
    fs::create_directories(user_dir_);
    WriteBytes(OldFile(), kOldText);
  }
  fs::path OldFile() const { return program_dir_ / "ころぽんナビ.ini"; }
  fs::path UserFile() const { return user_dir_ / "ころぽんナビ.ini"; }
  // The folder, title and separator must give the same path as UserFile(), the one carried_ was
  // built with. Each call makes a new store over the same carried_.
  SettingsStore Store() { return SettingsStore(carried_, {U16(user_dir_), u"ころぽんナビ", u'/'}); }
  static std::u16string U16(const fs::path& path) { return FromUtf8(path.string()); }

  TempDir dir_;
  fs::path program_dir_ = dir_.path() / "usr/lib/koropon-navi";
  fs::path user_dir_ = dir_.path() / "home/.config/koropon-navi";
  PosixDisk disk_;
  FileProfile files_{disk_};
  CarryOverProfile carried_{files_, disk_, U16(user_dir_ / "ころぽんナビ.ini"), U16(OldFile())};
};

TEST_F(CarryOverTest, ReadsTheOldFileThenCarriesEveryLineOverAtTheFirstWrite) {
  SettingsStore store = Store();
  EXPECT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 41);
  EXPECT_EQ(ToUtf8(store.ReadIniString(kSectionFolders, CustomFolderKey(1), u"")), "/srv/共有");
  EXPECT_FALSE(fs::exists(UserFile())) << "a read makes no copy";

  // The value returned is read back after the write. The old file still says 41, so 42 can only
  // come from the user's copy.
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 42), 42);
  std::string want = kOldText;
  want.replace(want.find("起動回数=41"), std::string("起動回数=41").size(), "起動回数=42");
  EXPECT_EQ(ReadBytes(UserFile()), want);
  EXPECT_EQ(ReadBytes(OldFile()), kOldText) << "the old file is never written";
  EXPECT_TRUE(testing::TempFiles(user_dir_).empty());

  // From now on the user's copy is the one read: a change beside the program is not seen.
  WriteBytes(OldFile(), "[データ]\n起動回数=7\n");
  EXPECT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 42);
  EXPECT_TRUE(store.WriteIniBoolean(kSectionFolders, kKeyCopyPath, true));
  // The old file has lost this line by now, so finding it shows that the second write changed the
  // user's copy and did not carry the old file over again.
  EXPECT_NE(ReadBytes(UserFile()).find("だれか=のもの"), std::string::npos);
}

TEST_F(CarryOverTest, WithoutAnOldFileTheUsersFileIsMadeAsUsual) {
  fs::remove(OldFile());
  SettingsStore store = Store();
  EXPECT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 0);
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 1), 1);
  EXPECT_EQ(ReadBytes(UserFile()), "[データ]\n起動回数=1\n");
}

TEST_F(CarryOverTest, ACopyThatCannotLandChangesNothing) {
  // The user's folder is gone: the write fails, the old file stays the one read.
  fs::remove_all(user_dir_);
  SettingsStore store = Store();
  // The read-back falls to the old file, so the caller gets 41, the value still in force, and not
  // the 42 it asked for.
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 42), 41);
  EXPECT_EQ(ReadBytes(OldFile()), kOldText);
  EXPECT_FALSE(fs::exists(user_dir_));
}

TEST_F(CarryOverTest, ALeftoverOfAKilledCopyIsReplaced) {
  // The leftover stops in the middle of a line, before the number. Finding 起動回数=41 below shows
  // that the copy was made afresh from the old file.
  WriteBytes(user_dir_ / ".ころぽんナビ.ini.carry.tmp", "[データ]\n起動回数=");
  SettingsStore store = Store();
  EXPECT_EQ(store.WriteIniBoolean(kSectionFolders, kKeyAlwaysOpen, true), true);
  EXPECT_NE(ReadBytes(UserFile()).find("起動回数=41"), std::string::npos);
  EXPECT_TRUE(testing::TempFiles(user_dir_).empty());
}

TEST_F(CarryOverTest, AnOldFileThatIsNoRegularFileIsNeverOpened) {
  // A FIFO in the file's place would hold a read that waits for a writer.
  fs::remove(OldFile());
  // Without the FIFO this would be the same case as a missing old file and show nothing about
  // opening one, so the test stops here if it cannot be made.
  ASSERT_EQ(mkfifo(OldFile().c_str(), 0644), 0);
  SettingsStore store = Store();
  // The default of 5 comes back because the FIFO counts as no file at all; the write after it
  // likewise starts a new file with just its own key.
  EXPECT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 5), 5);
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 1), 1);
  EXPECT_EQ(ReadBytes(UserFile()), "[データ]\n起動回数=1\n");
}

}  // namespace
}  // namespace koropon
