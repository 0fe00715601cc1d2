// A writer killed at any moment never leaves a broken settings file. A child process writes
// in a loop and is killed with SIGKILL at a random moment, 200 times; after each kill the
// file must be exactly one of the states its writes passed through. That is stricter than
// "every key holds its old or its new value and no other key changed": it holds for every
// byte. A kill can leave one temporary file, the one it interrupted; the next writer's first
// write removes those older than its limit (zero here).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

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
using testing::TempFiles;
using testing::WriteBytes;

struct Write {
  std::string section, key, value;
};

// The writes of one child, the same sequence for the same seed: existing keys changed in
// place, new keys and new sections added, values of every length.
class WriteSequence {
 public:
  explicit WriteSequence(unsigned seed) : random_(seed), seed_(seed) {}
  Write Next() {
    static const char* const kSections[] = {"フォルダ", "データ", "追加"};
    static const char* const kKeys[] = {"カスタム1", "カスタム2", "起動回数", "k1", "k2", "k3"};
    Write write;
    write.section = kSections[random_() % 3];
    write.key = kKeys[random_() % 6];
    write.value = std::to_string(seed_) + "-" + std::to_string(count_++) + ":";
    const unsigned length = random_() % 2000;
    const char* const unit = random_() % 3 == 0 ? "表" : "a";
    for (unsigned i = 0; i < length; ++i) write.value += unit;
    return write;
  }

 private:
  std::mt19937 random_;
  unsigned seed_;
  unsigned count_ = 0;
};

[[noreturn]] void WriteForever(const fs::path& file, unsigned seed) {
  PosixDisk disk;
  FileProfile profile(disk, ProfileDialect{}, std::chrono::seconds(0));
  WriteSequence writes(seed);
  const std::u16string path = FromUtf8(file.string());
  for (;;) {
    const Write w = writes.Next();
    if (!profile.WriteString(FromUtf8(w.section), FromUtf8(w.key), FromUtf8(w.value), path))
      _exit(3);
  }
}

std::string StartingFile() {
  std::string content = "; ころぽんナビ\n[フォルダ]\nカスタム1=/home/a\n\n[データ]\n起動回数=1\n";
  // Enough other text that a kill lands inside a write more often than between two.
  for (int i = 0; i < 400; ++i)
    content += "[他" + std::to_string(i) + "]\n; comment\nkey=" + std::string(150, 'x') + "\n\n";
  return content;
}

TEST(CrashSafety, KilledWritersLeaveOneOfTheirStates) {
  TempDir dir;
  const fs::path file = dir.path() / "ころぽんナビ.ini";
  std::string content = StartingFile();
  WriteBytes(file, content);
  const ProfileEngine engine;  // the rules FileProfile writes by

  const unsigned seed = static_cast<unsigned>(time(nullptr));
  std::mt19937 random(seed);
  std::printf("seed %u\n", seed);
  int rounds_with_writes = 0, kills_leaving_a_temp_file = 0;
  std::size_t most_temp_files = 0;
  for (int round = 0; round < 200; ++round) {
    const unsigned child_seed = random();
    const std::size_t temps_before = TempFiles(dir.path()).size();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteForever(file, child_seed);
    // Each child's first write waits a moment on a file changed just before (by the child
    // killed before it), so the kills come over a longer time than one write takes.
    const timespec pause{0, static_cast<long>(random() % 40000) * 1000};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the writer stopped by itself (a write failed)";

    const std::string now = ReadBytes(file);
    WriteSequence writes(child_seed);
    std::string state = content;
    int done = 0;
    for (; state != now && done < 100000; ++done) {
      const Write w = writes.Next();
      state = engine.Set(state, w.section, w.key, w.value).value();
    }
    ASSERT_TRUE(state == now) << "round " << round << " (seed " << seed
                              << "): the file is none of the states the writes passed through";
    if (done > 0) ++rounds_with_writes;
    content = now;

    const std::size_t temps_after = TempFiles(dir.path()).size();
    EXPECT_LE(temps_after, temps_before + 1) << "round " << round << ": one kill, one file";
    if (temps_after > temps_before) ++kills_leaving_a_temp_file;
    most_temp_files = std::max(most_temp_files, temps_after);
  }
  std::printf("rounds with writes: %d, kills inside a write: %d, most temporary files: %zu\n",
              rounds_with_writes, kills_leaving_a_temp_file, most_temp_files);
  EXPECT_GT(rounds_with_writes, 0) << "no writer got as far as one write: the test saw nothing";

  // The next writer's first write removes what the kills left.
  PosixDisk disk;
  FileProfile profile(disk, ProfileDialect{}, std::chrono::seconds(0));
  ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"2", FromUtf8(file.string())));
  EXPECT_TRUE(TempFiles(dir.path()).empty());
}

}  // namespace
}  // namespace koropon
