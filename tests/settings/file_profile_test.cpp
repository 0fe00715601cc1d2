// The settings store over the Linux build's real file adapter, in a directory of its own.
#include "settings/file_profile.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/posix_disk.h"
#include "settings/as_normal_user.h"
#include "settings/settings_store.h"
#include "settings/temp_dir.h"
#include "text/utf.h"

namespace koropon {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::TempFiles;
using testing::WriteBytes;

// Drives the settings store down to real files and compares two views of the result: the value
// that a write or read returns, and the raw bytes found on disk without going through the store.
// FileProfileTest ties one temporary folder, disk, profile and store together; MountedTest adds
// file systems that are read-only or full. Tests of failing writes expect the old value back,
// unchanged bytes and no temporary file. LiveTemp and Slot imitate other writers by placing locked
// or abandoned temporary files beside the settings file. Cases that depend on permission bits run
// the write through AsNormalUser.
std::u16string U16(const fs::path& path) { return FromUtf8(path.string()); }

using testing::AsNormalUser;

// Members are initialised in the order they are declared, and the initialiser of store_ calls
// StoreIn, which uses dir_ and profile_. Moving store_ above them would build the store from
// members that do not exist yet.
class FileProfileTest : public ::testing::Test {
 protected:
  // The store of a program whose settings file lives in `dir`.
  SettingsStore StoreIn(const fs::path& dir) {
    return SettingsStore(profile_, {U16(dir), u"ころぽんナビ", u'/'});
  }
  fs::path File() const { return dir_.path() / "ころぽんナビ.ini"; }

  TempDir dir_;
  PosixDisk disk_;
  FileProfile profile_{disk_};
  SettingsStore store_ = StoreIn(dir_.path());
};

TEST_F(FileProfileTest, FirstWriteCreatesTheFile) {
  ASSERT_FALSE(fs::exists(File()));
  EXPECT_EQ(store_.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 0);
  // The write returns what the file holds afterwards, so 1 here shows that the value landed, while
  // the read before it gave the fallback 0 for a missing file.
  EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 1), 1);
  EXPECT_EQ(ReadBytes(File()), "[データ]\n起動回数=1\n");
  EXPECT_TRUE(store_.WriteIniBoolean(kSectionFolders, kKeyExplorer, true));
  EXPECT_EQ(ReadBytes(File()), "[データ]\n起動回数=1\n[フォルダ]\nエクスプローラ=True\n");
  EXPECT_TRUE(TempFiles(dir_.path()).empty());
}

TEST_F(FileProfileTest, OtherKeysAndSectionsStayByteForByte) {
  // The text mixes what a rewrite could easily disturb: a byte order mark, CRLF line ends, blanks
  // around a key and after a value, a foreign section, and a last line with no line break.
  WriteBytes(File(),
             "\xEF\xBB\xBF; ころぽんナビ\r\n[フォルダ]\r\nカスタム1 = /home/a  \r\n\r\n"
             "[他のアプリ]\r\nx=1\r\n[データ]\r\n起動回数=41");
  // Replacing 41 by 42 on the last line must not add the missing line break.
  EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 42), 42);
  // A new key goes after the last key of its section, ahead of the blank line that separates the
  // sections, and takes the file's CRLF.
  EXPECT_EQ(store_.WriteIniString(kSectionFolders, CustomFolderKey(2), u"/srv/共有"), u"/srv/共有");
  // Reading drops the blanks around the value, though the bytes in the file keep them.
  EXPECT_EQ(store_.ReadIniString(kSectionFolders, CustomFolderKey(1), u""), u"/home/a");
  EXPECT_EQ(ReadBytes(File()),
            "\xEF\xBB\xBF; ころぽんナビ\r\n[フォルダ]\r\nカスタム1 = /home/a  \r\n"
            "カスタム2=/srv/共有\r\n\r\n[他のアプリ]\r\nx=1\r\n[データ]\r\n起動回数=42");
}

// Each part adds 13 characters to the leading slash, so the loop stops at 1 + 385 * 13 = 5006
// characters, or 14246 bytes in UTF-8. A reader with a fixed buffer of a few thousand characters
// would cut it short.
TEST_F(FileProfileTest, LongValueComesBackWhole) {
  std::u16string path = u"/";
  while (path.size() < 5000) path += u"とても長いフォルダの名前/";
  EXPECT_EQ(store_.WriteIniString(kSectionFolders, CustomFolderKey(3), path), path);
  EXPECT_EQ(store_.ReadIniString(kSectionFolders, CustomFolderKey(3), u""), path);
}

// Plain reading trims outer blanks, so such values survive only if the writer protects them. The
// list includes a lone quote, mismatched quotes and an empty pair, where removing quotes
// carelessly would change the value.
TEST_F(FileProfileTest, ValuesWithOuterBlanksOrQuotesComeBackExactly) {
  const char16_t* values[] = {u"/srv/a ", u" /srv/b", u"\t",     u"\"/q\"", u"'/x'",
                              u"\"",      u"'/x\"",   u"/a b/c", u"\"\"",   u"  "};
  for (const char16_t* value : values) {
    EXPECT_EQ(store_.WriteIniString(kSectionFolders, CustomFolderKey(1), value), value)
        << ::testing::PrintToString(std::u16string(value));
  }
  // Values that need no quotes are stored as they are.
  store_.WriteIniString(kSectionFolders, CustomFolderKey(2), u"/a b/c");
  EXPECT_NE(ReadBytes(File()).find("カスタム2=/a b/c\n"), std::string::npos);
}

// A line break in a value would end its line and turn the rest into lines of their own: the first
// row would plant a second section with a launch count of 999. Section and key names are held to
// the same rule, and a lone CR counts too.
TEST_F(FileProfileTest, LineBreaksAreNeverWritten) {
  WriteBytes(File(), "[フォルダ]\nカスタム1=/old\n");
  const struct {
    // `reads` is what the refused write returns: the old value where the section and key exist,
    // and empty text where the name with the line break matches nothing.
    const char16_t *section, *key, *value, *reads;
  } rows[] = {{kSectionFolders, u"カスタム1", u"/new\n[データ]\n起動回数=999", u"/old"},
              {kSectionFolders, u"カスタム1", u"/new\r", u"/old"},
              {u"フォルダ\n", u"カスタム1", u"/new", u""},
              {kSectionFolders, u"カスタム1\r\nx", u"/new", u""}};
  for (const auto& row : rows) {
    EXPECT_EQ(store_.WriteIniString(row.section, row.key, row.value), row.reads)
        << ::testing::PrintToString(ToUtf8(row.section)) << " "
        << ::testing::PrintToString(ToUtf8(row.key)) << " "
        << ::testing::PrintToString(ToUtf8(row.value));
  }
  EXPECT_EQ(ReadBytes(File()), "[フォルダ]\nカスタム1=/old\n");
  EXPECT_TRUE(TempFiles(dir_.path()).empty());
}

TEST_F(FileProfileTest, EditsMadeOutsideAreWhatTheNextReadSees) {
  store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 5);
  WriteBytes(File(), "[データ]\n起動回数=77\n");
  EXPECT_EQ(store_.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 77);
}

// A read keeps the file's text while the file looks unchanged; each of these changes keeps
// the size, so only the times can tell. "settled" files were last changed an hour ago.
TEST_F(FileProfileTest, AKeptCopyNeverHidesAnEdit) {
  using Clock = fs::file_time_type::clock;
  struct Row {
    const char* name;
    bool settled;
    // `before` is the file's time ahead of the edit, for edits that put it back so that the
    // modification time gives nothing away.
    void (*edit)(const fs::path& file, fs::file_time_type before);
  };
  const Row rows[] = {
      {"rewritten in place", true,
       [](const fs::path& file, fs::file_time_type) {
         WriteBytes(file, "[データ]\n起動回数=8\n");
       }},
      {"another file renamed over it, its old time kept", true,
       [](const fs::path& file, fs::file_time_type before) {
         const fs::path other = file.parent_path() / "other.ini";
         WriteBytes(other, "[データ]\n起動回数=8\n");
         // With size and modification time equal to the old file's, what still differs is the file
         // itself and its change time, which a program cannot set back this way.
         fs::last_write_time(other, before);
         fs::rename(other, file);
       }},
      {"rewritten within the same clock tick as the read", false,
       [](const fs::path& file, fs::file_time_type before) {
         WriteBytes(file, "[データ]\n起動回数=8\n");
         // Restoring the time imitates a clock too coarse to tell the two writes apart.
         fs::last_write_time(file, before);
       }},
  };
  for (const Row& row : rows) {
    WriteBytes(File(), "[データ]\n起動回数=7\n");
    if (row.settled) {
      fs::last_write_time(File(), Clock::now() - std::chrono::hours(1));
      // The folder is aged as well, so that neither it nor the file looks recently touched at the
      // first read.
      fs::last_write_time(dir_.path(), Clock::now() - std::chrono::hours(1));
    } else {
      // A time 30 seconds ahead keeps the file from looking settled, however slowly the test runs.
      fs::last_write_time(File(), Clock::now() + std::chrono::seconds(30));
    }
    const fs::file_time_type before = fs::last_write_time(File());
    // A fresh profile for each row, so that no text kept from an earlier row can affect this one.
    // The first read below gives it a copy to keep, and the second must not be answered from that
    // copy.
    FileProfile profile{disk_};
    SettingsStore store = SettingsStore(profile, {U16(dir_.path()), u"ころぽんナビ", u'/'});
    ASSERT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 7) << row.name;
    row.edit(File(), before);
    EXPECT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), 8) << row.name;
  }
}

// The write replaces the file by a new one, so the mode has to be carried over. 0600 would show a
// mode that became wider, and 0664 one narrowed by a usual umask, which takes away the group's
// write bit.
TEST_F(FileProfileTest, KeepsTheFilesPermissions) {
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
    WriteBytes(File(), "[データ]\n起動回数=1\n");
    fs::permissions(File(), mode);
    EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 2), 2);
    EXPECT_EQ(fs::status(File()).permissions(), mode) << static_cast<int>(mode);
  }
}

TEST_F(FileProfileTest, WritesThroughASymbolicLink) {
  const fs::path real = dir_.path() / "real.ini";
  WriteBytes(real, "[データ]\n起動回数=1\n");
  // The relative target is resolved from the link's own folder. Renaming the new text onto the
  // link's name would turn the link into a plain file and leave real.ini with the old count, hence
  // the checks on both.
  fs::create_symlink("real.ini", File());
  EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 2), 2);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(File())));
  EXPECT_EQ(ReadBytes(real), "[データ]\n起動回数=2\n");
}

// A live writer's temporary file, as another program holding its lock has it.
class LiveTemp {
 public:
  // A flock lock belongs to the open file description, so a separate open of the same file meets
  // it even within one process; that lets this test stand in for another program. LOCK_NB makes a
  // lock already held show up as a failure instead of a wait.
  explicit LiveTemp(const fs::path& path) {
    WriteBytes(path, "live");
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    locked_ = fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~LiveTemp() {
    // Closing the descriptor releases the lock, so the file counts as live only as long as this
    // object exists.
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor twice; the tests therefore keep these objects behind
  // unique_ptr.
  LiveTemp(const LiveTemp&) = delete;
  LiveTemp& operator=(const LiveTemp&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
};

// The temporary name for number n: Slot(0) is ".ころぽんナビ.ini.0.tmp".
std::string Slot(int n) { return ".ころぽんナビ.ini." + std::to_string(n) + ".tmp"; }

// Leftovers of writers that are gone (no lock held, bytes in them) go at the next write,
// however young; live writers' files and files that are not ours stay; none blocks a write.
TEST_F(FileProfileTest, LeftoversOfGoneWritersGoAndNoneBlocksAWrite) {
  WriteBytes(File(), "[データ]\n起動回数=1\n");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  std::vector<std::unique_ptr<LiveTemp>> live;
  for (int n : {0, 3, 300}) {
    live.push_back(std::make_unique<LiveTemp>(dir_.path() / Slot(n)));
    ASSERT_TRUE(live.back()->locked());
  }
  WriteBytes(dir_.path() / Slot(1), "");  // empty and young: perhaps a writer's first instant
  WriteBytes(dir_.path() / Slot(2), "");  // empty and old: gone
  fs::last_write_time(dir_.path() / Slot(2), old);
  // Followed, this link leads to the settings file, which has bytes and no lock and so would pass
  // for a leftover.
  fs::create_symlink("ころぽんナビ.ini", dir_.path() / Slot(4));  // no file of a writer
  // Numbers 5 to 299 make 295 leftovers, filling the gap up to the live file at 300.
  for (int n = 5; n < 300; ++n) WriteBytes(dir_.path() / Slot(n), "killed mid-write");
  for (const char* other : {".other.ini.0.tmp", "notes.tmp", ".ころぽんナビ.ini.x.tmp"})
    WriteBytes(dir_.path() / other, "x");

  // The second round shows that what survived the first write is not taken by a later one either.
  for (std::int16_t count : {2, 3}) {
    EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, count), count);
    std::vector<std::string> left = TempFiles(dir_.path());
    std::sort(left.begin(), left.end());
    // Slot 2 and slots 5 to 299 are gone. notes.tmp is not among the names TempFiles lists, so it
    // is checked by itself below.
    std::vector<std::string> expected = {".other.ini.0.tmp",
                                         ".ころぽんナビ.ini.x.tmp",
                                         Slot(0),
                                         Slot(1),
                                         Slot(3),
                                         Slot(300),
                                         Slot(4)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << "after write " << count;
  }
  EXPECT_TRUE(fs::exists(dir_.path() / "notes.tmp"));
  EXPECT_EQ(ReadBytes(File()), "[データ]\n起動回数=3\n");
}

// Hundreds of live writers at once: the write still finds a name of its own.
TEST_F(FileProfileTest, ManyLiveWritersDoNotBlockAWrite) {
  WriteBytes(File(), "[データ]\n起動回数=1\n");
  std::vector<std::unique_ptr<LiveTemp>> live;
  for (int n = 0; n < 200; ++n) live.push_back(std::make_unique<LiveTemp>(dir_.path() / Slot(n)));
  EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 2), 2);
  // Exactly 200 left means that no live writer's file was taken and that this write removed its
  // own.
  EXPECT_EQ(TempFiles(dir_.path()).size(), 200u);
}

// Failed writes: the old file stays exactly as it was, no temporary file is left, and the
// writer returns what the file still holds.
TEST_F(FileProfileTest, MissingDirectoryIsNotCreated) {
  // With no folder there is nothing to read back either, so the writes return 0 and empty text.
  SettingsStore store = StoreIn(dir_.path() / "missing");
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 3), 0);
  EXPECT_EQ(store.WriteIniString(kSectionFolders, CustomFolderKey(1), u"/a"), u"");
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

TEST_F(FileProfileTest, ADirectoryInThePlaceOfTheFile) {
  fs::create_directory(File());
  EXPECT_EQ(store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 3), 0);
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_TRUE(TempFiles(dir_.path()).empty());
}

TEST_F(FileProfileTest, ReadOnlyOrUnreadableFile) {
  const struct {
    fs::perms mode;
    // The 0444 row matters because a rename needs permission on the folder, not on the file:
    // replacing a read-only file would succeed unless its own mode is respected.
    std::int16_t reads;  // what the writer returns: the old value, or nothing when unreadable
  } rows[] = {{fs::perms(0444), 41}, {fs::perms(0200), 0}, {fs::perms(0), 0}};
  for (const auto& row : rows) {
    WriteBytes(File(), "[データ]\n起動回数=41\n");
    fs::permissions(File(), row.mode);
    // Root is not held back by permission bits, so the write has to run as a normal user for the
    // modes to mean anything.
    const std::optional<int> result = AsNormalUser({dir_.path(), File()}, [&] {
      return store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 42);
    });
    // The mode is opened up again before the checks, since they read the file's bytes and the next
    // row writes it anew.
    fs::permissions(File(), fs::perms(0644));
    ASSERT_TRUE(result) << "the write as a normal user did not run";
    EXPECT_EQ(*result, row.reads) << static_cast<int>(row.mode);
    EXPECT_EQ(ReadBytes(File()), "[データ]\n起動回数=41\n") << static_cast<int>(row.mode);
    EXPECT_TRUE(TempFiles(dir_.path()).empty()) << static_cast<int>(row.mode);
  }
}

TEST_F(FileProfileTest, DirectoryThatCannotBeWritten) {
  WriteBytes(File(), "[データ]\n起動回数=41\n");
  // Without write permission on the folder no temporary file can be created, yet the old count
  // stays readable, so 41 comes back.
  fs::permissions(dir_.path(), fs::perms(0555));
  const std::optional<int> result = AsNormalUser({dir_.path(), File()}, [&] {
    return store_.WriteIniInteger(kSectionData, kKeyLaunchCount, 42);
  });
  // Restored ahead of the ASSERT, which leaves the test when it fails and would otherwise leave a
  // folder that a normal user cannot empty.
  fs::permissions(dir_.path(), fs::perms(0755));
  ASSERT_TRUE(result) << "the write as a normal user did not run";
  EXPECT_EQ(*result, 41);
  EXPECT_EQ(ReadBytes(File()), "[データ]\n起動回数=41\n");
  EXPECT_TRUE(TempFiles(dir_.path()).empty());
}

// File systems of their own, mounted in a mount namespace of this test's process so that
// nothing outlives it. Root only; skipped where mounting is not permitted.
class MountedTest : public FileProfileTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // A new namespace starts with the propagation settings of the old one, so mounts could still
    // spread back to the system; making everything under "/" private stops that. The change covers
    // the whole process and is not undone after the test.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      GTEST_SKIP() << "no mount namespace here";
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the mounts are gone before the
    // temporary folder is. MNT_DETACH takes a mount out of the tree even while something still
    // uses it.
    for (const fs::path& point : mounted_) umount2(point.c_str(), MNT_DETACH);
  }
  bool Mount(const char* source, const fs::path& point, const char* type, unsigned long flags,
             const char* options) {
    fs::create_directories(point);
    if (mount(source, point.c_str(), type, flags, options) != 0) return false;
    // Recorded only after mounting succeeded, so TearDown does not unmount a point that was never
    // mounted.
    mounted_.push_back(point);
    return true;
  }
  std::vector<fs::path> mounted_;
};

TEST_F(MountedTest, ReadOnlyFileSystem) {
  const fs::path rw = dir_.path() / "rw", ro = dir_.path() / "ro";
  fs::create_directories(rw);
  WriteBytes(rw / "ころぽんナビ.ini", "[データ]\n起動回数=41\n");
  // Two calls are needed because the first bind mount ignores the read-only flag; the remount
  // applies it. `ro` and `rw` then show the same folder, and writing through `ro` is denied even
  // to root.
  if (!Mount(rw.c_str(), ro, nullptr, MS_BIND, nullptr) ||
      mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "no read-only bind mount here";
  SettingsStore store = StoreIn(ro);
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 42), 41);
  EXPECT_EQ(store.WriteIniString(kSectionFolders, CustomFolderKey(1), u"/a"), u"");
  // Looked at through the writable side, where a stray file or changed byte would show as well.
  EXPECT_EQ(ReadBytes(rw / "ころぽんナビ.ini"), "[データ]\n起動回数=41\n");
  EXPECT_TRUE(TempFiles(rw).empty());
}

TEST_F(MountedTest, FullFileSystem) {
  const fs::path small = dir_.path() / "small";
  if (!Mount("tmpfs", small, "tmpfs", 0, "size=16k")) GTEST_SKIP() << "no tmpfs mount here";
  SettingsStore store = StoreIn(small);
  ASSERT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 41), 41);
  const std::string before = ReadBytes(small / "ころぽんナビ.ini");
  // Fill what is left, then ask for a value the file system has no room for.
  {
    // Each block is flushed so that a full file system sets the stream's error state, which ends
    // the loop before its limit of 64 KiB. The closing brace closes the file before the settings
    // are written.
    std::ofstream filler(small / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  }
  // 6000 characters of three bytes each are 18000 bytes, more than the whole 16 KiB, so this value
  // could not fit even without the filler.
  const std::u16string value(6000, u'表');
  EXPECT_EQ(store.WriteIniString(kSectionFolders, CustomFolderKey(1), value), u"");
  // The new text is no longer than the old, but it is first written to a temporary file, and there
  // is no room left for a second copy. The old count 41 is returned.
  EXPECT_EQ(store.WriteIniInteger(kSectionData, kKeyLaunchCount, 42), 41);
  EXPECT_EQ(ReadBytes(small / "ころぽんナビ.ini"), before);
  EXPECT_TRUE(TempFiles(small).empty());
}

}  // namespace
}  // namespace koropon
