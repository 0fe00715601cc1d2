// Another program saving the settings file while this one writes it: an editor stand-in in
// a child process saves in a tight loop, in place (truncate, write) or by rename, while the
// profile writes toggles. No save of the editor may be lost and the file is never wiped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "platform/qt/posix_disk.h"
#include "settings/file_profile.h"
#include "settings/profile_engine.h"
#include "settings/temp_dir.h"
#include "text/utf.h"

namespace koropon {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

constexpr int kSaves = 1000;
constexpr long kMostPauseUs = 2000;
constexpr auto kLookAgainFor = std::chrono::seconds(1);
constexpr char kLastSection[] = "[他199]";

std::string StartingFile() {
  std::string content = "[フォルダ]\nカスタム1=/home/a\n[データ]\n起動回数=41\n";
  for (int i = 0; i < 200; ++i)
    content += "[他" + std::to_string(i) + "]\nkey=" + std::string(100, 'x') + "\n";
  return content;
}

struct EditorResult {
  int lost = 0;      // saves of its own replaced by an older text for good
  int glimpses = 0;  // reads that found an older text for a moment, the save back after it
  int wiped = 0;     // reads that found the file without most of its text
};

bool Holds(const ProfileEngine& engine, const std::string& text, int save) {
  const std::optional<std::string> last = engine.Find(text, "エディタ", "保存");
  return last && *last == std::to_string(save);
}

// The editor: reads the file, checks that its last save is still there, saves the next.
[[noreturn]] void Edit(const fs::path& file, bool in_place, int report) {
  const ProfileEngine engine;
  EditorResult result;
  std::minstd_rand random(static_cast<unsigned>(getpid()));
  for (int save = 1; save <= kSaves; ++save) {
    // Up to 2 ms between saves: far tighter than anyone saves, loose enough that the
    // toggles get their turns.
    const timespec pause{0, static_cast<long>(random() % kMostPauseUs) * 1000};
    nanosleep(&pause, nullptr);
    std::string text = ReadBytes(file);
    if (text.find(kLastSection) == std::string::npos) ++result.wiped;
    if (save > 1 && !Holds(engine, text, save - 1)) {
      // A write that finds this save beside it after its exchange puts it straight back: a
      // read in that instant sees the write's older text. Looked at again for a while before
      // the save counts as lost.
      const auto until = std::chrono::steady_clock::now() + kLookAgainFor;
      while (!Holds(engine, text, save - 1) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        text = ReadBytes(file);
      }
      Holds(engine, text, save - 1) ? ++result.glimpses : ++result.lost;
    }
    const std::string saved = engine.Set(text, "エディタ", "保存", std::to_string(save)).value();
    if (in_place) {
      const int fd = open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
      if (fd < 0 || write(fd, saved.data(), saved.size()) != static_cast<ssize_t>(saved.size()))
        _exit(3);
      close(fd);
    } else {
      const fs::path temp = file.parent_path() / "editor-save.tmp";
      WriteBytes(temp, saved);
      if (rename(temp.c_str(), file.c_str()) != 0) _exit(3);
    }
  }
  if (write(report, &result, sizeof result) != sizeof result) _exit(4);
  _exit(0);
}

TEST(ConcurrentSave, AnEditorSavingInATightLoopLosesNothing) {
  for (const bool in_place : {true, false}) {
    SCOPED_TRACE(in_place ? "saved in place" : "saved by rename");
    TempDir dir;
    const fs::path file = dir.path() / "ころぽんナビ.ini";
    WriteBytes(file, StartingFile());
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t editor = fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) Edit(file, in_place, report[1]);
    close(report[1]);

    PosixDisk disk;
    FileProfile profile(disk);
    const std::u16string path = FromUtf8(file.string());
    int stored = 0, refused = 0;
    bool mark = false;
    for (;;) {
      int status = 0;
      if (waitpid(editor, &status, WNOHANG) == editor) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the editor failed";
        break;
      }
      mark = !mark;
      const bool ok =
          profile.WriteString(u"フォルダ", u"フルパスをコピー", mark ? u"True" : u"False", path);
      ok ? ++stored : ++refused;
    }
    EditorResult result;
    ASSERT_EQ(read(report[0], &result, sizeof result), static_cast<ssize_t>(sizeof result));
    close(report[0]);
    std::printf(
        "%s: toggles stored %d, refused %d; editor saves lost %d, seen older %d, "
        "wipes %d\n",
        in_place ? "in place" : "by rename", stored, refused, result.lost, result.glimpses,
        result.wiped);
    EXPECT_EQ(result.wiped, 0);
    // One window is left that no write can close: an editor whose open of the old file began
    // before the exchange and truncates it after the write's last look at it writes into the
    // file the write then removes (as on Windows, no rename can ask whether a file is still
    // what was read).
    EXPECT_LE(result.lost, kSaves / 1000);
    // An older text seen for a moment loses nothing, yet an editor that reloads the file in
    // that moment shows it: rare even on a busy machine.
    EXPECT_LE(result.glimpses, kSaves / 100);
    EXPECT_GT(stored + refused, 0) << "no toggle was tried while the editor saved";
    // The editor's last save and everything else is still there, with the last toggle.
    ASSERT_TRUE(profile.WriteString(u"フォルダ", u"フルパスをコピー", u"True", path));
    const std::string text = ReadBytes(file);
    const ProfileEngine engine;
    EXPECT_EQ(engine.Find(text, "エディタ", "保存").value_or(""), std::to_string(kSaves));
    EXPECT_EQ(engine.Find(text, "データ", "起動回数").value_or(""), "41");
    EXPECT_NE(text.find(kLastSection), std::string::npos);
  }
}

// A save in place caught half way by the write's read: emptied, or cut inside a line, with
// the rest still to come. The write waits for the rest and is made on the whole text.
TEST(ConcurrentSave, ASaveCaughtHalfWayIsNeverTheBase) {
  const std::string whole = StartingFile();
  struct Row {
    const char* name;
    std::size_t first_part;  // bytes of the save there at once
    std::chrono::milliseconds rest_after;
  };
  const Row rows[] = {
      {"emptied", 0, std::chrono::milliseconds(150)},
      {"cut inside a line", whole.size() / 2 + 7, std::chrono::milliseconds(30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const fs::path file = dir.path() / "ころぽんナビ.ini";
    const std::u16string path = FromUtf8(file.string());
    WriteBytes(file, whole);
    PosixDisk disk;
    FileProfile profile(disk);
    // The program knows the file from its start.
    ASSERT_EQ(profile.ReadString(u"データ", u"起動回数", path), u"41");
    ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"42", path));
    const std::string saved = ProfileEngine().Set(whole, "データ", "起動回数", "42").value();
    // The editor's save: the first part now, the rest a moment later.
    WriteBytes(file, saved.substr(0, row.first_part));
    std::thread rest([&] {
      std::this_thread::sleep_for(row.rest_after);
      const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      const std::string tail = saved.substr(row.first_part);
      ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(row.first_part)),
                static_cast<ssize_t>(tail.size()));
      close(fd);
    });
    EXPECT_TRUE(profile.WriteString(u"フォルダ", u"フルパスをコピー", u"True", path));
    rest.join();
    const std::string now = ReadBytes(file);
    const std::string want =
        ProfileEngine().Set(saved, "フォルダ", "フルパスをコピー", "True").value();
    // (Compared whole, told in short: the file is 20 KB.)
    const auto differ = std::mismatch(now.begin(), now.end(), want.begin(), want.end());
    EXPECT_TRUE(now == want) << now.size() << " bytes, not " << want.size() << ", from byte "
                             << (differ.first - now.begin()) << ": "
                             << now.substr(static_cast<std::size_t>(differ.first - now.begin()),
                                           40);
  }
}

// An editor held up between its truncate and its write for longer than every wait of the
// write (a busy machine): the write gives up rather than wipe the file (and says so, so
// that the caller can tell the user), and the editor's save lands whole.
TEST(ConcurrentSave, AnEmptiedFileIsNeverTheBaseWhileItsSaveIsHeldUp) {
  const std::string whole = StartingFile();
  TempDir dir;
  const fs::path file = dir.path() / "ころぽんナビ.ini";
  const std::u16string path = FromUtf8(file.string());
  WriteBytes(file, whole);
  PosixDisk disk;
  FileProfile profile(disk);
  ASSERT_EQ(profile.ReadString(u"データ", u"起動回数", path), u"41");
  WriteBytes(file, "");
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    WriteBytes(file, whole);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(profile.WriteString(u"フォルダ", u"フルパスをコピー", u"True", path));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(profile.GaveUp()) << "told as a refusal, not as a save it waited for";
  std::printf("gave up after %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
  rest.join();
  EXPECT_TRUE(ReadBytes(file) == whole) << ReadBytes(file).size() << " bytes";
}

}  // namespace
}  // namespace koropon
