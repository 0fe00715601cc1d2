// The folder command: copy and/or open by the three marks, always between the busy image
// and the pause; only existing absolute directories reach the shell.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fakes/recorded_log.h"
#include "fakes/test_program.h"
#include "folders/folder_check.h"
#include "folders/folder_commands.h"

namespace koropon {
namespace {

using testing::FakePorts;
using testing::TestProgram;

// The calls that show what a folder command did, in order.
std::vector<std::string> Effects(const testing::EventLog& log) {
  // The "files." events and the clipboard reads are left out, so a test that cares whether the
  // folder was looked at must count those itself.
  return log.Matching({"tray.", "clipboard.set", "shell.", "pump."});
}

// Puts the steps every finished folder command shares around `middle`. Framed({open}) gives busy
// image, open, a wait of 1000, normal image. A folder check that had to wait in fake time would
// add a second "pump.wait" and fail the comparison.
std::vector<std::string> Framed(std::vector<std::string> middle) {
  std::vector<std::string> all = {"tray.modify Busy"};
  all.insert(all.end(), middle.begin(), middle.end());
  all.push_back("pump.wait 1000");
  all.push_back("tray.modify Normal");
  return all;
}

TEST(FolderCommand, TruthTable) {
  struct Row {
    const char* name;
    OptionMarks marks;
    std::vector<std::string> middle;
  };
  const std::string copy = "clipboard.set C:\\Program";
  const std::string open = "shell.execute Default C:\\Program";
  const std::string explore = "shell.execute Explore C:\\Program";
  const Row rows[] = {
      {"copy off, always off, explorer off: default open", {false, false, false}, {open}},
      {"copy off, always on, explorer off: default open", {false, false, true}, {open}},
      {"copy off, always off, explorer on: explorer view", {true, false, false}, {explore}},
      {"copy off, always on, explorer on: explorer view", {true, false, true}, {explore}},
      {"copy on, always off, explorer off: copy only", {false, true, false}, {copy}},
      {"copy on, always off, explorer on: copy only", {true, true, false}, {copy}},
      {"copy on, always on, explorer off: copy, default open", {false, true, true}, {copy, open}},
      {"copy on, always on, explorer on: copy, explorer view", {true, true, true}, {copy, explore}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakePorts fakes;
    fakes.files.directories = {u"C:\\Program"};
    SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
    FolderCommands commands(fakes.app, store, fakes.ports());
    commands.OpenFolder(12, row.marks);
    EXPECT_EQ(Effects(fakes.log), Framed(row.middle));
    // The folder is looked at only when it is to be opened.
    EXPECT_EQ(fakes.log.Count("files."), row.middle.back() == copy ? 0 : 1);
    EXPECT_EQ(fakes.pump.now, 1000u);
  }
}

// The notification of a refused folder, as the user reads it.
std::string Refused(const std::u16string& path) {
  // With no path to show, the notice has a wording of its own.
  if (path.empty()) return "tray.notify ころぽんナビ | 開くフォルダがありません。";
  // Counts UTF-16 units, which equals characters for the paths passed in here, as none holds a
  // surrogate pair. A 300-character path is expected as its first 120 characters and an ellipsis.
  const std::u16string shown = path.size() > 120 ? path.substr(0, 120) + u"…" : path;
  return "tray.notify ころぽんナビ | 次のフォルダが見つかりません。\n" + ToUtf8(shown);
}

struct HostileRow {
  const char* name;
  std::u16string stored;  // custom folder 1
  bool exists;            // the fake file system has it as a directory
  // True when the shell is expected to get the path; otherwise the refusal notice must take its
  // place.
  bool opened;
};

void CheckHostile(char16_t separator, const std::vector<HostileRow>& rows) {
  for (const HostileRow& row : rows) {
    SCOPED_TRACE(row.name);
    for (bool copy : {false, true}) {
      SCOPED_TRACE(copy ? "copy and open" : "open");
      FakePorts fakes(separator);
      fakes.Store(u"フォルダ", u"カスタム1", row.stored);
      if (row.exists) fakes.files.directories = {row.stored};
      SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, separator});
      FolderCommands commands(fakes.app, store, fakes.ports());
      commands.OpenFolder(8, OptionMarks{false, copy, true});
      std::vector<std::string> middle;
      // The copy step takes the entry as it is, whole; an empty one copies nothing.
      if (copy && !row.stored.empty()) middle.push_back("clipboard.set " + ToUtf8(row.stored));
      middle.push_back(row.opened ? "shell.execute Default " + ToUtf8(row.stored)
                                  : Refused(row.stored));
      EXPECT_EQ(Effects(fakes.log), Framed(middle));
    }
  }
}

// Accepted forms are a drive letter of either case with colon and backslash, or a server with a
// share. "C:Windows" and "\Windows" depend on the current directory or drive and are refused, as
// are device paths. The row with a NUL gives its length, 19, because the literal would otherwise
// end at the NUL and pass as plain C:\Windows.
TEST(FolderCommand, OnlyExistingAbsoluteDirectoriesReachTheShellOnWindows) {
  // 3 + 297 makes 300 characters, more than the 260 of MAX_PATH: length alone must not decide.
  const std::u16string long_path = u"C:\\" + std::u16string(297, u'x');
  CheckHostile(u'\\',
               {
                   {"a web address", u"https://example.com/", false, false},
                   {"a web address the file system claims", u"https://example.com/", true, false},
                   {"a settings scheme", u"ms-settings:display", true, false},
                   {"a file URL", u"file:///C:/Windows", true, false},
                   {"a program file", u"C:\\Windows\\notepad.exe", false, false},
                   {"a relative name", u"Program", true, false},
                   {"a relative path", u"..\\Windows", true, false},
                   {"rooted without a drive", u"\\Windows", true, false},
                   {"drive-relative", u"C:Windows", true, false},
                   {"empty", u"", true, false},
                   {"blanks", u"   ", true, false},
                   {"a device path", u"\\\\.\\C:", true, false},
                   {"the raw namespace", u"\\\\?\\C:\\Windows", true, false},
                   {"a server without a share", u"\\\\server", true, false},
                   {"an empty server", u"\\\\\\share", true, false},
                   {"a NUL inside", std::u16string(u"C:\\Windows\0calc.exe", 19), true, false},
                   {"a missing folder", u"D:\\gone", false, false},
                   {"an existing folder", u"D:\\Photos\\2001", true, true},
                   {"a drive root", u"D:\\", true, true},
                   {"a lower-case drive", u"d:\\photos", true, true},
                   {"a share", u"\\\\server\\share", true, true},
                   {"a folder on a share", u"\\\\server\\share\\写真", true, true},
                   {"300 characters, existing", long_path, true, true},
                   {"300 characters, missing", long_path, false, false},
                   {"Japanese, existing", u"C:\\ころぽん\\ソフト表", true, true},
               });
}

// Here a path must begin with a slash. "~/Documents" is refused because the tilde is a shell's
// shorthand and names no absolute path. The NUL row counts 7 units: "/tmp", the NUL and "/x".
TEST(FolderCommand, OnlyExistingAbsoluteDirectoriesReachTheShellOnLinux) {
  const std::u16string long_path = u"/" + std::u16string(299, u'x');
  CheckHostile(u'/', {
                         {"a web address", u"https://example.com/", true, false},
                         {"a trash URL", u"trash:///", true, false},
                         {"a program file", u"/usr/bin/sh", false, false},
                         {"a relative path", u"home/user", true, false},
                         {"the home shorthand", u"~/Documents", true, false},
                         {"a Windows path", u"C:\\Windows", true, false},
                         {"empty", u"", true, false},
                         {"a NUL inside", std::u16string(u"/tmp\0/x", 7), true, false},
                         {"the root", u"/", true, true},
                         {"an existing folder", u"/home/user/Photos", true, true},
                         {"300 characters, existing", long_path, true, true},
                         {"300 characters, missing", long_path, false, false},
                         {"Japanese, existing", u"/home/user/写真", true, true},
                     });
}

// Entry 13 takes its folder from the clipboard text. A file's path gives the folder holding it:
// C:\Windows\notepad.exe opens C:\Windows. Quotes and trailing arguments are dropped first, as the
// quoted row shows.
TEST(FolderCommand, ClipboardTextIsNeverOpenedUnlessAFolder) {
  struct Row {
    const char16_t* clipboard;
    std::string effect;
  };
  const Row rows[] = {
      {u"https://example.com/index.html", Refused(u"")},  // no separator: no folder at all
      {u"ms-settings:", Refused(u"ms-settings:")},
      {u"C:\\Windows\\notepad.exe", "shell.execute Default C:\\Windows"},
      {u"\"C:\\Program Files\\app\\app.exe\" --flag", Refused(u"C:\\Program Files\\app")},
      {u"calc", Refused(u"calc")},
      // A file at a drive's root: the rule gives "E:", which opens the root when it exists.
      {u"E:\\setup.exe", "shell.execute Default E:\\"},
      {u"Q:\\setup.exe", Refused(u"Q:\\")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.clipboard));
    TestProgram p;
    p.fakes.files.directories = {u"C:\\Windows", u"calc", u"E:\\"};
    p.fakes.clipboard.text = row.clipboard;
    p.Start();
    p.Choose(u"ころぽん", 13);
    EXPECT_EQ(Effects(p.fakes.log), Framed({row.effect}));
  }
  // A megabyte of text, and binary data read as text.
  for (std::u16string text :
       {std::u16string(1 << 20, u'a'), std::u16string(u"\xFFFD\x0001\xD800\\.")}) {
    // The text must be set before Choose, which reads the clipboard when the command runs.
    TestProgram p;
    p.fakes.clipboard.text = text;
    p.Start();
    p.Choose(u"ころぽん", 13);
    // For these texts the wording of the notice is left open; what counts is that nothing reaches
    // the shell.
    EXPECT_EQ(p.fakes.log.Count("shell."), 0);
    // One change to busy and one back to normal: the command came to its end despite the input.
    EXPECT_EQ(p.fakes.log.Count("tray.modify"), 2);
  }
}

// With copying on, the user's clipboard is replaced only by a folder's path: an empty entry,
// or a clipboard text the rule makes no absolute folder of, leaves it as it was.
TEST(FolderCommand, CopyingNeverReplacesTheClipboardWithNoPath) {
  struct Row {
    const char* name;
    char16_t separator;
    std::int16_t index;
    std::u16string clipboard;
    std::u16string after;  // the clipboard's text after the command
  };
  const Row rows[] = {
      {"a web address (Windows)", u'\\', 13, u"https://example.com/index.html",
       u"https://example.com/index.html"},
      {"a web address (Linux)", u'/', 13, u"https://example.com/index.html",
       u"https://example.com/index.html"},
      {"a sentence", u'/', 13, u"お昼は3時.", u"お昼は3時."},
      {"a relative file name", u'\\', 13, u"docs\\a.txt", u"docs\\a.txt"},
      {"an empty clipboard", u'/', 13, u"", u""},
      {"a file path (Windows)", u'\\', 13, u"C:\\Windows\\notepad.exe", u"C:\\Windows"},
      {"a file path (Linux)", u'/', 13, u"/home/user/a.txt", u"/home/user"},
      {"a file at a drive's root", u'\\', 13, u"E:\\setup.exe", u"E:"},
      {"an unset custom folder", u'/', 8, u"https://example.com/", u"https://example.com/"},
      {"the program folder", u'/', 12, u"https://example.com/", u"/opt/koropon"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestProgram p(row.separator);
    p.fakes.clipboard.text = row.clipboard;
    p.fakes.Store(u"フォルダ", u"フルパスをコピー", u"True");
    p.Start();
    p.Choose(u"ころぽん", row.index);
    EXPECT_EQ(ToUtf8(p.fakes.clipboard.text), ToUtf8(row.after));
    EXPECT_EQ(p.fakes.log.Count("clipboard.set"), row.after == row.clipboard ? 0 : 1);
  }
}

// The limit is 120 characters, not UTF-16 units. A slash and 120 x make 121 characters, so the
// slash, 119 x and an ellipsis remain. An empty path gives the same text for both answers, since
// there is no folder to blame.
TEST(FolderCommand, RefusalNamesThePathBriefly) {
  struct Row {
    std::u16string path;
    FolderAnswer answer;
    std::u16string text;
  };
  const std::u16string x120(120, u'x');
  std::u16string astral;
  // Each of these characters takes two UTF-16 units, so 120 of them make 240 units and must still
  // be shown whole. One more letter brings the ellipsis, and the cut must not split a pair.
  for (int i = 0; i < 120; ++i) astral += u"𠮷";
  const Row rows[] = {
      {u"", FolderAnswer::NotFolder, u"開くフォルダがありません。"},
      {u"", FolderAnswer::NoAnswer, u"開くフォルダがありません。"},
      {u"D:\\gone", FolderAnswer::NotFolder, u"次のフォルダが見つかりません。\nD:\\gone"},
      {u"\\\\nas\\share", FolderAnswer::NoAnswer, u"次のフォルダが応答しません。\n\\\\nas\\share"},
      {u"/" + x120, FolderAnswer::NotFolder,
       u"次のフォルダが見つかりません。\n/" + x120.substr(1) + u"…"},
      {astral, FolderAnswer::NotFolder, u"次のフォルダが見つかりません。\n" + astral},
      {astral + u"z", FolderAnswer::NotFolder, u"次のフォルダが見つかりません。\n" + astral + u"…"},
      {std::u16string(1 << 20, u'a'), FolderAnswer::NotFolder,
       u"次のフォルダが見つかりません。\n" + std::u16string(120, u'a') + u"…"},
  };
  for (const Row& row : rows) {
    // Traces the row's index, as these rows have no name.
    SCOPED_TRACE(&row - rows);
    EXPECT_EQ(ToUtf8(RefusalMessage(row.path, row.answer)), ToUtf8(row.text));
  }
}

TEST(FolderCommand, EachRefusalLeavesOneLogLineAlsoAfterExit) {
  struct Row {
    std::u16string stored;  // カスタム1; empty: never set
    bool after_exit;
    std::u16string line;  // empty: the folder opens and nothing is logged
  };
  const Row rows[] = {
      {u"", false, u"not opened: no folder"},
      {u"D:\\gone", false, u"not opened, no such folder: D:\\gone"},
      {u"D:\\gone", true, u"not opened, no such folder: D:\\gone"},
      {u"relative\\x", false, u"not opened, no such folder: relative\\x"},
      {u"C:\\WINDOWS", false, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(&row - rows);
    testing::RecordedLog log;
    FakePorts fakes;
    fakes.files.directories = {u"C:\\WINDOWS"};
    if (!row.stored.empty()) fakes.Store(u"フォルダ", u"カスタム1", row.stored);
    SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
    FolderCommands commands(fakes.app, store, fakes.ports());
    if (row.after_exit) commands.ReleaseTray();
    commands.OpenFolder(8, OptionMarks{});
    if (row.line.empty()) {
      EXPECT_TRUE(log.lines().empty());
    } else {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_EQ(log.lines()[0].first, LogArea::Folders);
      EXPECT_EQ(ToUtf8(log.lines()[0].second), ToUtf8(row.line));
    }
  }
}

TEST(FolderCommand, CopyingWithoutOpeningChecksAndSaysNothing) {
  FakePorts fakes;
  fakes.Store(u"フォルダ", u"カスタム1", u"D:\\gone");
  SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
  FolderCommands commands(fakes.app, store, fakes.ports());
  commands.OpenFolder(8, OptionMarks{false, true, false});
  EXPECT_EQ(Effects(fakes.log), Framed({"clipboard.set D:\\gone"}));
  EXPECT_EQ(fakes.log.Count("files."), 0);
}

// The open check runs on a worker; these folders answer late or never.
TEST(FolderCheck, ASlowFolderIsWaitedForThroughThePump) {
  FakePorts fakes;
  fakes.Store(u"フォルダ", u"カスタム1", u"\\\\nas\\slow");
  fakes.files.directories = {u"\\\\nas\\slow"};
  fakes.files.slow = {u"\\\\nas\\slow"};
  SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
  FolderCommands commands(fakes.app, store, fakes.ports());
  commands.OpenFolder(8, OptionMarks{});
  // The answer ended the wait early: no time passed in the fake world besides the pause.
  EXPECT_EQ(Effects(fakes.log), Framed({"shell.execute Default \\\\nas\\slow"}));
  EXPECT_EQ(fakes.pump.now, 1000u);
}

TEST(FolderCheck, AFolderThatNeverAnswersCountsAsNotFoundAndTheMenusStayUsable) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム1", u"\\\\nas\\hung");
  p.fakes.files.directories = {u"\\\\nas\\hung", u"C:\\WINDOWS"};
  p.fakes.files.hanging = {u"\\\\nas\\hung"};
  p.fakes.pump.worker_wait_ms = 100;  // real time given to an answer that never comes
  p.Start();
  // While the check waits, the user opens the folder menu again and picks another entry.
  p.fakes.menus.answers = {MenuChoice{u"ころぽん", 0}};
  p.fakes.pump.events = {[&] { p.window.PopupMenu(TrayMenu::Folder); }};
  p.Choose(u"ころぽん", 8);
  const std::vector<std::string> expected = {
      "tray.modify Busy",
      "pump.wait 3000",  // the check's budget, in which the user opens the menu
      "menus.popup めいん",
      "tray.modify Busy",
      "shell.execute Default C:\\WINDOWS",
      "pump.wait 1000",
      "tray.modify Normal",
      "pump.wait 1990",  // the rest of the budget
      "tray.notify ころぽんナビ | 次のフォルダが応答しません。\n\\\\nas\\hung",
      "pump.wait 1000",
      "tray.modify Normal",
  };
  EXPECT_EQ(p.fakes.log.Matching({"tray.", "shell.", "pump.", "menus."}), expected);
  EXPECT_EQ(p.fakes.pump.now, 4000u);
}

// A pump on the real clock: a worker that never runs ends its check as no answer after the
// budget, where the fake clock, which moves only in the pump's waits, would wait for ever.
class RealTimePump : public EventPump {
 public:
  std::uint32_t NowMilliseconds() override {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }
  void WaitForEvents(std::uint32_t timeout_ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    woken_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return wakes_ > 0; });
    wakes_ = 0;
  }
  void ProcessPending() override {}
  void Wake() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++wakes_;
    woken_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
};

// Each check's worker is a new thread that ends as soon as it has answered, often before
// the check has let go of it; on a loaded machine one such thread in a few hundred once never
// ran its work at all.
TEST(FolderCheck, ManyChecksInARowEachGetTheirAnswer) {
  testing::EventLog log;
  testing::FakeFileSystem files(log);
  files.directories = {u"C:\\Program"};
  RealTimePump pump;
  for (int i = 0; i < 1000; ++i) {
    const std::u16string path = i % 2 == 0 ? u"C:\\Program" : u"C:\\Absent";
    const FolderAnswer want = i % 2 == 0 ? FolderAnswer::Folder : FolderAnswer::NotFolder;
    ASSERT_EQ(CheckFolder(files, pump, path), want) << "check " << i << " of 1000";
  }
}

// A file system that answers elsewhere: its question's prompt answer is taken as it is,
// with no worker thread, and a late one is awaited through its rest on the worker.
class QuestionFileSystem : public FileSystem {
 public:
  struct Sent final : Question {
    std::optional<bool> prompt;
    std::optional<bool> Answer(std::uint32_t, std::function<bool()>& rest) override {
      if (!prompt) rest = [] { return true; };
      return prompt;
    }
  };
  bool IsDirectory(const std::u16string&) override {
    ++asked_directly;
    return false;
  }
  std::unique_ptr<Question> SendQuestion(const std::u16string&) override {
    auto sent = std::make_unique<Sent>();
    sent->prompt = prompt;
    return sent;
  }
  std::optional<bool> prompt;
  int asked_directly = 0;
};

TEST(FolderCheck, AQuestionSentElsewhereIsAnsweredPromptlyOrThroughItsRest) {
  struct Case {
    std::optional<bool> prompt;
    FolderAnswer want;
  };
  for (const Case& c : {Case{true, FolderAnswer::Folder}, Case{false, FolderAnswer::NotFolder},
                        Case{std::nullopt, FolderAnswer::Folder}}) {
    QuestionFileSystem files;
    files.prompt = c.prompt;
    RealTimePump pump;
    EXPECT_EQ(CheckFolder(files, pump, u"/data"), c.want);
    EXPECT_EQ(files.asked_directly, 0);
  }
}

// Exit during the wait for a folder that never answers: nothing is said afterwards, and
// neither the rest of the check's budget nor the pause is waited out, so nothing holds the
// end up.
TEST(FolderCheck, ExitDuringTheWaitSaysNothingAfterwardsAndWaitsNoLonger) {
  TestProgram p(u'/');
  p.fakes.Store(u"フォルダ", u"カスタム1", u"/nas/hung");
  p.fakes.files.hanging = {u"/nas/hung"};
  p.fakes.pump.worker_wait_ms = 100;
  p.Start();
  p.fakes.pump.events = {[&] {
    p.Choose(u"終了");
    p.fakes.pump.ending = true;  // the adapter's pump learns it from its event loop
  }};
  p.Choose(u"ころぽん", 8);
  EXPECT_EQ(p.fakes.log.Matching({"tray.", "shell.", "lifetime.", "pump."}),
            (std::vector<std::string>{"tray.modify Busy", "pump.wait 3000", "tray.delete",
                                      "lifetime.quit"}));
  EXPECT_EQ(p.fakes.pump.now, 10u);
}

TEST(FolderCommand, SecondCommandInsideThePauseRunsToItsEnd) {
  TestProgram p;
  p.fakes.files.directories = {u"C:\\Program", u"C:\\WINDOWS"};
  p.Start();
  // Runs 10 ms into the outer pause, after the first folder has been opened.
  p.fakes.pump.events = {[&] { p.Choose(u"ころぽん", 0); }};
  p.Choose(u"ころぽん", 12);
  // The inner command moves the clock to 1010, past the end of the outer pause at 1000. The outer
  // command therefore waits no more and just sets the normal image a second time.
  const std::vector<std::string> expected = {
      "tray.modify Busy",   "shell.execute Default C:\\Program", "pump.wait 1000",
      "tray.modify Busy",   "shell.execute Default C:\\WINDOWS", "pump.wait 1000",
      "tray.modify Normal",  // the inner command's end: normal while the outer one still pauses
      "tray.modify Normal",
  };
  EXPECT_EQ(Effects(p.fakes.log), expected);
}

TEST(FolderCommand, MarksAreTakenAtTheClick) {
  TestProgram p;
  p.fakes.files.directories = {u"C:\\Program"};
  p.Start();
  // The toggle inside the pause changes the next command, not the running one.
  p.fakes.pump.events = {[&] { p.Choose(u"フルパスをコピー"); }};
  // Copying is off at this click, so the folder opens. The toggle comes at 10 ms and takes no time
  // itself, which leaves the 990 of the second wait.
  p.Choose(u"ころぽん", 12);
  // Now copying is on and always is off, so this command copies and does not open.
  p.Choose(u"ころぽん", 12);
  const std::vector<std::string> expected = {"tray.modify Busy",
                                             "shell.execute Default C:\\Program",
                                             "pump.wait 1000",
                                             "pump.wait 990",
                                             "tray.modify Normal",
                                             "tray.modify Busy",
                                             "clipboard.set C:\\Program",
                                             "pump.wait 1000",
                                             "tray.modify Normal"};
  EXPECT_EQ(Effects(p.fakes.log), expected);
}

TEST(FolderCommand, IndexesOutsideTheTableDoNothing) {
  for (std::int16_t index : {-1, 14, 255, -32768}) {
    FakePorts fakes;
    SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
    FolderCommands commands(fakes.app, store, fakes.ports());
    commands.OpenFolder(index, OptionMarks{true, true, true});
    EXPECT_TRUE(fakes.log.All().empty()) << index;
  }
}

TEST(ShellFolderCommand, OnlyControlPanelAndRecycleBin) {
  for (std::int16_t index : {0, 1, 2, 3, 4, 9, 10, 11, -3, 13}) {
    FakePorts fakes;
    SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
    FolderCommands commands(fakes.app, store, fakes.ports());
    commands.OpenShellFolder(index);
    const bool known = index == 3 || index == 10;
    EXPECT_EQ(fakes.log.All(),
              known ? std::vector<std::string>{"shell.folder " + std::to_string(index)}
                    : std::vector<std::string>{})
        << index;
  }
}

TEST(HelpCommand, OpensTheReadmeBesideTheProgram) {
  struct Row {
    char16_t separator;
    const char16_t* program_dir;
    const char* event;
  };
  const Row rows[] = {
      {u'\\', u"C:\\Program", "shell.execute Default C:\\Program\\お読み.txt"},
      {u'\\', u"C:\\", "shell.execute Default C:\\\\お読み.txt"},  // joined as it stands
      {u'/', u"/opt/koropon", "shell.execute Default /opt/koropon/お読み.txt"},
  };
  for (const Row& row : rows) {
    FakePorts fakes(row.separator);
    fakes.app.program_dir = row.program_dir;
    SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, row.separator});
    FolderCommands commands(fakes.app, store, fakes.ports());
    commands.OpenHelp();
    EXPECT_EQ(fakes.log.All(), std::vector<std::string>{row.event}) << row.event;
  }
}

}  // namespace
}  // namespace koropon
