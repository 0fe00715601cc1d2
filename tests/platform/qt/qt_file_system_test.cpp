// The folder checker behind QtFileSystem: one child process that answers question after
// question, replaced when it has gone, and never left behind as a zombie.
#include "platform/qt/qt_file_system.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qt/qt_text.h"

namespace koropon {
namespace {

struct Child {
  pid_t pid;
  char state;  // 'Z' for a zombie
};

// The children of this process that run its own program: the checkers (a checker is a
// fork, not a new program).
std::vector<Child> Checkers() {
  namespace fs = std::filesystem;
  const fs::path self = fs::read_symlink("/proc/self/exe");
  std::vector<Child> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (command) state parent ...: the command may hold spaces and parentheses.
    const std::size_t after = line.rfind(')');
    if (after == std::string::npos || after + 4 >= line.size()) continue;
    const char state = line[after + 2];
    const pid_t parent = std::stoi(line.substr(after + 4));
    if (parent != getpid()) continue;
    std::error_code error;
    // A zombie has no program any more; it still counts.
    const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (!error && exe != self) continue;
    found.push_back({std::stoi(name), state});
  }
  return found;
}

class QtFileSystemChecker : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("フォルダ")));
    QFile file(dir_.path() + QStringLiteral("/file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(Checkers().empty()) << "a checker of another test is left";
  }

  std::u16string Path(const char* name) const {
    return ToU16(dir_.path() + QLatin1Char('/') + QString::fromUtf8(name));
  }

  // Asks for a folder and a file in turn; false with the failing question in the log.
  bool AskRound(QtFileSystem& files, int round) {
    const bool folder = files.IsDirectory(Path("フォルダ"));
    const bool file = files.IsDirectory(Path("file.txt"));
    EXPECT_TRUE(folder) << "round " << round;
    EXPECT_FALSE(file) << "round " << round;
    return folder && !file;
  }

  // One checker is left, another than `gone`, and no zombie.
  static void ExpectOneNewChecker(const Child& gone) {
    const std::vector<Child> after = Checkers();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].pid, gone.pid);
    EXPECT_NE(after[0].state, 'Z');
  }

  QTemporaryDir dir_;
};

TEST_F(QtFileSystemChecker, OneCheckerAnswersEveryQuestion) {
  QtFileSystem files;
  ASSERT_TRUE(AskRound(files, 0));
  const std::vector<Child> first = Checkers();
  ASSERT_EQ(first.size(), 1u);
  for (int round = 1; round < 50; ++round) ASSERT_TRUE(AskRound(files, round));
  const std::vector<Child> after = Checkers();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].pid, first[0].pid) << "a new checker came for a later question";
}

TEST_F(QtFileSystemChecker, AGoneCheckerIsReplacedAndReaped) {
  QtFileSystem files;
  ASSERT_TRUE(AskRound(files, 0));
  const std::vector<Child> first = Checkers();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(kill(first[0].pid, SIGKILL), 0);
  // The next question is answered right all the same, by a new checker, and the old one
  // is no zombie.
  ASSERT_TRUE(AskRound(files, 1));
  ExpectOneNewChecker(first[0]);
}

TEST_F(QtFileSystemChecker, QuestionsAtOnceFromSeveralThreads) {
  QtFileSystem files;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) AskRound(files, t * 100 + round);
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Those that served the questions at once have gone, reaped, but the one kept.
  const std::vector<Child> after = Checkers();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0].state, 'Z');
}

TEST_F(QtFileSystemChecker, TheCheckerEndsWithTheFileSystem) {
  {
    QtFileSystem files;
    ASSERT_TRUE(AskRound(files, 0));
    ASSERT_EQ(Checkers().size(), 1u);
  }
  EXPECT_TRUE(Checkers().empty());
}

TEST_F(QtFileSystemChecker, NoCheckerBeforeTheFirstQuestion) {
  QtFileSystem files;
  EXPECT_TRUE(Checkers().empty());
  // Questions the program answers itself start none either.
  EXPECT_FALSE(files.IsDirectory(u""));
  EXPECT_FALSE(files.IsDirectory(std::u16string(5000, u'a')));
  EXPECT_TRUE(Checkers().empty());
}

}  // namespace
// A question sent ahead is answered by the same kept checker as IsDirectory's; one that a
// checker killed since its last answer never got goes to a new one.
TEST_F(QtFileSystemChecker, ASentQuestionIsAnsweredByTheKeptChecker) {
  QtFileSystem files;
  ASSERT_TRUE(AskRound(files, 0));
  const std::vector<Child> first = Checkers();
  ASSERT_EQ(first.size(), 1u);
  struct Case {
    const char* name;
    bool folder;
  };
  for (const Case& c : {Case{"フォルダ", true}, Case{"file.txt", false}, Case{"nothing", false}}) {
    std::unique_ptr<FileSystem::Question> question = files.SendQuestion(Path(c.name));
    ASSERT_NE(question, nullptr);
    std::function<bool()> rest;
    EXPECT_EQ(question->Answer(5000, rest), std::optional<bool>(c.folder)) << c.name;
    EXPECT_FALSE(rest) << c.name;
  }
  ASSERT_EQ(Checkers().size(), 1u);
  EXPECT_EQ(Checkers()[0].pid, first[0].pid);

  ASSERT_EQ(kill(first[0].pid, SIGKILL), 0);
  std::unique_ptr<FileSystem::Question> question = files.SendQuestion(Path("フォルダ"));
  std::function<bool()> rest;
  EXPECT_EQ(question->Answer(5000, rest), std::optional<bool>(true));
  ExpectOneNewChecker(first[0]);
}

// A checker that does not answer in time (held here with SIGSTOP, as a share that does not
// answer holds it in the kernel) keeps the question: its rest gives the answer once it
// comes, and the checker is kept for the next question.
TEST_F(QtFileSystemChecker, ALateAnswerIsLeftToTheRest) {
  QtFileSystem files;
  ASSERT_TRUE(AskRound(files, 0));
  const std::vector<Child> first = Checkers();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(kill(first[0].pid, SIGSTOP), 0);
  std::unique_ptr<FileSystem::Question> question = files.SendQuestion(Path("フォルダ"));
  std::function<bool()> rest;
  EXPECT_EQ(question->Answer(20, rest), std::nullopt);
  ASSERT_TRUE(rest);
  question.reset();  // the rest holds the question on its own
  ASSERT_EQ(kill(first[0].pid, SIGCONT), 0);
  EXPECT_TRUE(rest());
  ASSERT_TRUE(AskRound(files, 1));
  const std::vector<Child> after = Checkers();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].pid, first[0].pid);
}

// Paths that name no folder anyway are answered without a checker.
TEST_F(QtFileSystemChecker, AQuestionNoCheckerNeedsStartsNone) {
  QtFileSystem files;
  for (const std::u16string& path : {std::u16string(), std::u16string(5000, u'a')}) {
    std::function<bool()> rest;
    EXPECT_EQ(files.SendQuestion(path)->Answer(5000, rest), std::optional<bool>(false));
  }
  EXPECT_TRUE(Checkers().empty());
}

}  // namespace koropon
