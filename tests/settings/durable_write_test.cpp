// The settings file's replace, step by step: the data is flushed before the rename and the
// folder after it, and a failure at any step leaves the old file and returns what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/qt/posix_disk.h"
#include "settings/file_profile.h"
#include "settings/profile_engine.h"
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

// The real calls, in the order made; the one named `fail` fails instead, once it is reached.
class StepDisk final : public Disk {
 public:
  FileFacts Facts(const std::string& path) override { return real_.Facts(path); }
  FileFacts Status(const std::string& path) override { return real_.Status(path); }
  std::string RealPath(const std::string& path) override { return real_.RealPath(path); }
  std::uint32_t User() override { return real_.User(); }
  FileContent ReadForUpdate(const std::string& path) override {
    if (Step("read")) return {Opened::Refused, {}, {}};
    return real_.ReadForUpdate(path);
  }
  Created Create(const std::string& path, std::uint32_t mode) override {
    if (Step("create")) return {};
    return real_.Create(path, mode);
  }
  bool Write(Handle file, std::string_view bytes) override {
    return !Step("write") && real_.Write(file, bytes);
  }
  bool Adopt(Handle file, const FileFacts& like) override {
    return !Step("adopt") && real_.Adopt(file, like);
  }
  bool Sync(Handle file) override { return !Step("sync") && real_.Sync(file); }
  bool Close(Handle file) override {
    const bool closed = real_.Close(file);  // the handle goes whatever is reported
    return !Step("close") && closed;
  }
  FileFacts FactsOf(Handle file) override { return real_.FactsOf(file); }
  Lock TryLock(Handle file) override { return real_.TryLock(file); }
  Handle OpenToInspect(const std::string& path) override { return real_.OpenToInspect(path); }
  bool Rename(const std::string& from, const std::string& to) override {
    return !Step("rename") && real_.Rename(from, to);
  }
  Swap Exchange(const std::string& from, const std::string& to) override {
    if (Step("exchange")) return Swap::Failed;
    if (around_exchange) around_exchange(false);
    const Swap swap = real_.Exchange(from, to);
    if (around_exchange) around_exchange(true);
    return swap;
  }
  Swap RenameNew(const std::string& from, const std::string& to) override {
    return Step("rename") ? Swap::Failed : real_.RenameNew(from, to);
  }
  bool SyncFolder(const std::string& folder) override {
    return !Step("sync-folder") && real_.SyncFolder(folder);
  }
  void Remove(const std::string& path) override {
    steps.push_back("remove");
    real_.Remove(path);
  }

  std::string fail;
  std::vector<std::string> steps;
  // Another program's doing just before and just after each exchange.
  std::function<void(bool after)> around_exchange;

 private:
  // The name is recorded before it is compared, so a failing step still shows in the list. An
  // empty `fail` matches no step.
  bool Step(const std::string& name) {
    steps.push_back(name);
    return name == fail;
  }
  PosixDisk real_;
};

TEST(DurableWrite, EveryStepInOrderAndAFailureAtAnyOfThem) {
  const std::string old_file = "[データ]\n起動回数=41\n";
  struct Row {
    const char* fail;
    std::int16_t returned;  // what the writer reads back
    std::vector<std::string> steps;
  };
  // The second read looks whether anyone changed the file since the first; the exchange
  // puts the old file under the temporary name, where a third read finds it unchanged.
  const std::vector<std::string> all = {"read",   "create",      "adopt",    "write",
                                        "sync",   "read",        "exchange", "read",
                                        "remove", "sync-folder", "close"};
  auto upto = [&](std::size_t n, std::vector<std::string> tail) {
    std::vector<std::string> steps(all.begin(), all.begin() + static_cast<long>(n));
    steps.insert(steps.end(), tail.begin(), tail.end());
    return steps;
  };
  const Row rows[] = {
      {"", 42, all},
      {"read", 41, {"read"}},
      {"create", 41, {"read", "create"}},
      {"adopt", 41, upto(3, {"close", "remove"})},
      {"write", 41, upto(4, {"close", "remove"})},
      {"sync", 41, upto(5, {"close", "remove"})},
      {"exchange", 41, upto(7, {"close", "remove"})},
      // After the rename the new text is in place; the write still reports its failure.
      {"sync-folder", 42, all},
      {"close", 42, all},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("failing: ") + row.fail);
    TempDir dir;
    const fs::path file = dir.path() / "ころぽんナビ.ini";
    WriteBytes(file, old_file);
    StepDisk disk;
    disk.fail = row.fail;
    FileProfile profile(disk);
    EXPECT_EQ(profile.WriteString(u"データ", u"起動回数", u"42", FromUtf8(file.string())),
              row.fail[0] == '\0');
    EXPECT_FALSE(profile.GaveUp()) << "a failed step is no other program's save";
    EXPECT_EQ(disk.steps, row.steps);
    SettingsStore store(profile, {FromUtf8(dir.path().string()), u"ころぽんナビ", u'/'});
    EXPECT_EQ(store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0), row.returned);
    if (row.returned == 41) {
      EXPECT_EQ(ReadBytes(file), old_file);
    }
    EXPECT_TRUE(TempFiles(dir.path()).empty());
  }
}

TEST(DurableWrite, ANewFileIsFlushedTooAndGetsNoBorrowedOwner) {
  TempDir dir;
  const fs::path file = dir.path() / "ころぽんナビ.ini";
  StepDisk disk;
  FileProfile profile(disk);
  ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"1", FromUtf8(file.string())));
  EXPECT_EQ(disk.steps, (std::vector<std::string>{"read", "create", "write", "sync", "read",
                                                  "rename", "sync-folder", "close"}));
  EXPECT_EQ(ReadBytes(file), "[データ]\n起動回数=1\n");
}

// An editor that saves in place just before the exchange, then reads the file and saves
// again in place while this writer's text stands at the name (a busy machine holds the
// writer there for a moment): the later save went into the writer's own file, and putting
// the first save back must not put it out of sight.
TEST(DurableWrite, ASaveInPlaceIntoTheNewTextIsKept) {
  TempDir dir;
  const fs::path file = dir.path() / "ころぽんナビ.ini";
  WriteBytes(file, "[エディタ]\n保存=1\n");
  StepDisk disk;
  int exchanges = 0;
  disk.around_exchange = [&](bool after) {
    if (exchanges >= 2) return;
    if (!after) {
      if (exchanges == 0) WriteBytes(file, "[エディタ]\n保存=2\n");
      return;
    }
    if (exchanges++ == 0)
      WriteBytes(file, ProfileEngine().Set(ReadBytes(file), "エディタ", "保存", "3").value());
  };
  FileProfile profile(disk);
  ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"42", FromUtf8(file.string())));
  const std::string text = ReadBytes(file);
  EXPECT_NE(text.find("保存=3"), std::string::npos) << text;
  EXPECT_NE(text.find("起動回数=42"), std::string::npos) << text;
}

}  // namespace
}  // namespace koropon
