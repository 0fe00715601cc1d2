// Settings files a user or an attacker may leave in the program's way, each met by the
// start-up's reads and writes as a normal user and as root. Every row runs in a child
// process of its own, in a private mount namespace where a copy of /etc/passwd is mounted
// over the real one, so that a fault can never reach the system's file. A child that
// blocks (a FIFO opened for a blocking read) is ended by its alarm and fails the row.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakes/recorded_log.h"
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
using testing::TempFiles;
using testing::WriteBytes;

constexpr uid_t kUser = 65534;  // nobody: the normal user of the rows
constexpr gid_t kUserGroup = 65534;
constexpr gid_t kOtherGroup = 4242;
constexpr unsigned kAlarmSeconds = 120;
const std::string kIni = "[データ]\n起動回数=7\n";

struct Place {
  fs::path app;        // the settings folder
  fs::path file;       // ころぽんナビ.ini in it
  fs::path elsewhere;  // a folder of the same user outside it
  fs::path passwd;     // the system's account file (a private copy here)
  uid_t user;          // who runs the program
};

// Refused: by the rules for such files, with one line said. Failed: the system said no (no
// permission), as to any write.
enum class Outcome { Written, Refused, Failed };

struct Row {
  const char* name;
  std::function<void(const Place&)> make;
  Outcome as_user, as_root;
  // The file whose bytes must stay as they are when the write is refused; none: nothing.
  std::function<fs::path(const Place&)> guarded;
};

void Own(const fs::path& path, uid_t user, gid_t group) {
  if (lchown(path.c_str(), user, group) != 0) std::perror(path.c_str());
}

// The runner's files: its own, in its group; the mode says more than the defaults do.
void MakeIni(const Place& at, const fs::path& path, const std::string& bytes, mode_t mode) {
  WriteBytes(path, bytes);
  Own(path, at.user, at.user == 0 ? kOtherGroup : kUserGroup);
  chmod(path.c_str(), mode);
}

const std::string& Big() {
  // 50 MB with a 10 MB line in the middle, the key the start-up writes near the end.
  static const std::string big = [] {
    std::string text = "[フォルダ]\nカスタム1=/home/a\n";
    for (int i = 0; i < 20; ++i) text += "; " + std::string(2 << 20, 'x') + "\n";
    text += "長い=" + std::string(10 << 20, 'y') + "\n";
    while (text.size() < (50u << 20)) text += "; " + std::string(1 << 20, 'z') + "\n";
    return text + "[データ]\n起動回数=7\n";
  }();
  return big;
}

std::vector<Row> Rows() {
  auto at_file = [](const Place& p) { return p.file; };
  return {
      {"a plain file", [](const Place& p) { MakeIni(p, p.file, kIni, 0640); }, Outcome::Written,
       Outcome::Written, nullptr},
      {"a FIFO", [](const Place& p) { mkfifo(p.file.c_str(), 0644); }, Outcome::Refused,
       Outcome::Refused, nullptr},
      {"a directory", [](const Place& p) { fs::create_directory(p.file); }, Outcome::Refused,
       Outcome::Refused, nullptr},
      {"no read permission", [](const Place& p) { MakeIni(p, p.file, kIni, 0); }, Outcome::Failed,
       Outcome::Written, at_file},
      {"50 MB with a 10 MB line", [](const Place& p) { MakeIni(p, p.file, Big(), 0600); },
       Outcome::Written, Outcome::Written, nullptr},
      {"a link to /etc/passwd", [](const Place& p) { fs::create_symlink(p.passwd, p.file); },
       Outcome::Refused, Outcome::Refused, [](const Place& p) { return p.passwd; }},
      {"a link to the user's file elsewhere (dotfiles)",
       [](const Place& p) {
         MakeIni(p, p.elsewhere / "dot.ini", kIni, 0640);
         fs::create_symlink(p.elsewhere / "dot.ini", p.file);
       },
       Outcome::Written, Outcome::Refused, [](const Place& p) { return p.elsewhere / "dot.ini"; }},
      {"a relative link inside the settings folder",
       [](const Place& p) {
         fs::create_directory(p.app / "keep");
         Own(p.app / "keep", p.user, kUserGroup);
         MakeIni(p, p.app / "keep" / "real.ini", kIni, 0604);
         fs::create_symlink("keep/real.ini", p.file);
       },
       Outcome::Written, Outcome::Written, nullptr},
      {"a link to another user's file inside the folder",
       [](const Place& p) {
         WriteBytes(p.app / "theirs.ini", kIni);
         Own(p.app / "theirs.ini", p.user == 0 ? kUser : 0, 0);
         fs::create_symlink("theirs.ini", p.file);
       },
       Outcome::Refused, Outcome::Refused, [](const Place& p) { return p.app / "theirs.ini"; }},
      {"a dangling link",
       [](const Place& p) { fs::create_symlink(p.elsewhere / "gone.ini", p.file); },
       Outcome::Refused, Outcome::Refused, nullptr},
      {"a link to a FIFO",
       [](const Place& p) {
         mkfifo((p.app / "pipe").c_str(), 0644);
         fs::create_symlink("pipe", p.file);
       },
       Outcome::Refused, Outcome::Refused, nullptr},
  };
}

// The start-up's use of the file: the captions, the launch count counted, the marks.
struct Run {
  std::int16_t count_after = 0;
  std::vector<std::string> warnings;
};

Run StartUp(const Place& at) {
  PosixDisk disk;
  FileProfile profile(disk);
  Run run;
  const testing::RecordedLog log;
  SettingsStore store(profile, {FromUtf8(at.app.string()), u"ころぽんナビ", u'/'});
  for (int n = 1; n <= 4; ++n) store.ReadIniString(kSectionFolders, CustomFolderKey(n), u"");
  const std::int16_t count = store.ReadIniInteger(kSectionData, kKeyLaunchCount, 0);
  run.count_after =
      store.WriteIniInteger(kSectionData, kKeyLaunchCount, static_cast<std::int16_t>(count + 1));
  store.ReadIniBoolean(kSectionFolders, kKeyExplorer, false);
  for (const auto& [area, line] : log.lines()) run.warnings.push_back(ToUtf8(line));
  return run;
}

struct FileState {
  bool exists = false;
  std::string bytes;
  struct stat status {};
};

FileState StateOf(const fs::path& path) {
  FileState state;
  state.exists = stat(path.c_str(), &state.status) == 0;
  if (state.exists && S_ISREG(state.status.st_mode)) state.bytes = ReadBytes(path);
  return state;
}

// Runs in the child; each failure is one line on stderr.
int CheckRow(const Row& row, bool as_root, const fs::path& base) {
  int failures = 0;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(stderr, "%s, %s: %s\n", row.name, as_root ? "root" : "user", what.c_str());
      ++failures;
    }
  };
  alarm(kAlarmSeconds);
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return 77;
  Place at;
  at.user = as_root ? 0 : kUser;
  at.app = base / "app";
  at.elsewhere = base / "elsewhere";
  at.file = at.app / "ころぽんナビ.ini";
  at.passwd = "/etc/passwd";
  fs::create_directories(at.app);
  fs::create_directories(at.elsewhere);
  Own(at.app, at.user, kUserGroup);
  Own(at.elsewhere, at.user, kUserGroup);
  const fs::path passwd_copy = base / "passwd";
  fs::copy_file("/etc/passwd", passwd_copy);
  if (mount(passwd_copy.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return 77;
  row.make(at);
  const fs::path guarded = row.guarded ? row.guarded(at) : fs::path();
  const FileState before = row.guarded ? StateOf(guarded) : FileState{};
  const std::string big_before = row.name == std::string("50 MB with a 10 MB line") ? Big() : "";
  const FileState target_before = StateOf(at.file);

  // The program runs in a process of its own, as its user; this one stays root to look.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return 77;
  const pid_t program = fork();
  if (program == 0) {
    close(pipe_ends[0]);
    if (!as_root &&
        (setgroups(0, nullptr) != 0 || setresgid(kUserGroup, kUserGroup, kUserGroup) != 0 ||
         setresuid(kUser, kUser, kUser) != 0))
      _exit(77);
    const Run run = StartUp(at);
    std::string report = std::to_string(run.count_after) + "\n";
    for (const std::string& line : run.warnings) report += line + "\n";
    if (write(pipe_ends[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
      _exit(3);
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string report;
  char chunk[4096];
  for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) report.append(chunk, n);
  close(pipe_ends[0]);
  int program_status = 0;
  if (program < 0 || waitpid(program, &program_status, 0) != program) return 77;
  if (!WIFEXITED(program_status) || WEXITSTATUS(program_status) != 0) {
    check(false, "the program's start-up ended with status " + std::to_string(program_status));
    return 1;
  }
  Run run;
  run.count_after = static_cast<std::int16_t>(std::stoi(report));
  for (std::size_t at_line = report.find('\n') + 1; at_line < report.size();) {
    const std::size_t end = report.find('\n', at_line);
    run.warnings.push_back(report.substr(at_line, end - at_line));
    at_line = end + 1;
  }
  const Outcome expected = as_root ? row.as_root : row.as_user;
  if (expected == Outcome::Written) {
    check(run.count_after == 8, "the count read back is " + std::to_string(run.count_after));
    check(run.warnings.empty(), "a warning for a write that was allowed");
    const FileState after = StateOf(at.file);
    check(after.status.st_uid == target_before.status.st_uid &&
              after.status.st_gid == target_before.status.st_gid &&
              after.status.st_mode == target_before.status.st_mode,
          "the file lost its owner, group or mode");
    if (!big_before.empty()) {
      std::string expected_bytes = big_before;
      expected_bytes.replace(expected_bytes.size() - 2, 1, "8");
      check(after.bytes == expected_bytes, "the big file changed beyond its count");
    }
  } else {
    check(run.count_after != 8, "a refused file was counted");
    // One line for the write that did not land; a refusal says why after the file's name.
    check(run.warnings.size() == 1, std::to_string(run.warnings.size()) + " lines told");
    const bool says_why =
        !run.warnings.empty() && run.warnings[0].find(".ini: ") != std::string::npos;
    check(says_why == (expected == Outcome::Refused),
          says_why ? "a failure told as a refusal" : "the refusal does not say why");
    for (const std::string& line : run.warnings) std::fprintf(stderr, "  told: %s\n", line.c_str());
  }
  if (row.guarded) {
    const FileState after = StateOf(guarded);
    const bool same = after.exists == before.exists && after.bytes == before.bytes &&
                      after.status.st_uid == before.status.st_uid &&
                      after.status.st_gid == before.status.st_gid &&
                      after.status.st_mode == before.status.st_mode;
    check(expected == Outcome::Written || same, "a file the write must not touch changed");
  }
  check(!fs::exists(at.elsewhere / "gone.ini"), "a dangling link's target was created");
  check(TempFiles(at.app).empty() && TempFiles(at.elsewhere).empty(), "a temporary file was left");
  return failures == 0 ? 0 : 1;
}

TEST(HostileSettingsFile, Table) {
  if (geteuid() != 0) GTEST_SKIP() << "the rows need root: a private mount namespace, another user";
  for (const Row& row : Rows()) {
    for (bool as_root : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (as_root ? ", as root" : ", as a normal user"));
      TempDir dir;
      chmod(dir.path().c_str(), 0755);  // the normal user must reach the folders inside
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) _exit(CheckRow(row, as_root, dir.path()));
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
      EXPECT_TRUE(WIFEXITED(status)) << "the start-up blocked or crashed (signal "
                                     << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
  }
}

}  // namespace
}  // namespace koropon
