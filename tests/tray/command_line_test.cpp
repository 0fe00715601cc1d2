// The command line: an ordinary start, the two menu requests, the start at login and the
// questions in each build's forms, and everything else refused with the usage.
#include "tray/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/utf.h"

namespace koropon {
namespace {

constexpr auto kFolders = TrayMenu::Folder;
constexpr auto kSettings = TrayMenu::Settings;

TEST(CommandLine, Table) {
  struct Row {
    std::vector<std::u16string> args;
    bool windows_forms;
    bool valid;
    std::optional<TrayMenu> request;
  };
  const Row rows[] = {
      // No argument: an ordinary start.
      {{}, false, true, std::nullopt},
      {{}, true, true, std::nullopt},
      // Each form in each build.
      {{u"--folders"}, false, true, kFolders},
      {{u"--settings"}, false, true, kSettings},
      {{u"--folders"}, true, true, kFolders},
      {{u"--settings"}, true, true, kSettings},
      {{u"/folders"}, true, true, kFolders},
      {{u"/settings"}, true, true, kSettings},
      {{u"/folders"}, false, false, std::nullopt},  // a path on Linux, not a switch
      {{u"/settings"}, false, false, std::nullopt},
      // Letter case: Windows switches ignore it, Linux options do not.
      {{u"/FOLDERS"}, true, true, kFolders},
      {{u"--Settings"}, true, true, kSettings},
      {{u"--Folders"}, false, false, std::nullopt},
      // Both menus, or one twice, or in both forms: one popup at a time, so no request.
      {{u"--folders", u"--settings"}, false, false, std::nullopt},
      {{u"--settings", u"--folders"}, true, false, std::nullopt},
      {{u"--folders", u"/folders"}, true, false, std::nullopt},
      {{u"--folders", u"--folders"}, false, false, std::nullopt},
      // Extra text after a request is never taken along.
      {{u"--folders", u"/home/user"}, false, false, std::nullopt},
      {{u"/settings", u"C:\\Windows"}, true, false, std::nullopt},
      // Near misses and unknown arguments.
      {{u"--folders=1"}, false, false, std::nullopt},
      {{u"--folders "}, false, false, std::nullopt},
      {{std::u16string(u"--folders\0x", 11)}, false, false, std::nullopt},
      {{u"-folders"}, false, false, std::nullopt},
      {{u"folders"}, true, false, std::nullopt},
      {{u"--folder"}, false, false, std::nullopt},
      {{u"/folders/"}, true, false, std::nullopt},
      {{u"--help"}, false, true, std::nullopt},
      {{u"--help", u"--version"}, false, false, std::nullopt},
      {{u"--autostart", u"--folders"}, false, false, std::nullopt},
      {{u"-autostart"}, false, false, std::nullopt},
      {{u"/?"}, false, false, std::nullopt},  // a path on Linux
      {{u"-H"}, false, false, std::nullopt},
      {{u""}, false, false, std::nullopt},
      {{u"フォルダ"}, true, false, std::nullopt},
      {{u"／ｆｏｌｄｅｒｓ"}, true, false, std::nullopt},  // full-width letters are not ASCII
  };
  for (const Row& row : rows) {
    std::string name = row.windows_forms ? "windows:" : "linux:";
    for (const std::u16string& arg : row.args) name += " [" + ToUtf8(arg) + "]";
    SCOPED_TRACE(name);
    const CommandLine line = ParseCommandLine(row.args, row.windows_forms);
    EXPECT_EQ(line.valid, row.valid);
    EXPECT_EQ(line.request, row.request);
  }
}

TEST(CommandLine, StartAtLoginAndQuestions) {
  using Ask = CommandLine::Ask;
  struct Row {
    std::u16string arg;
    bool windows_forms;
    bool autostart;
    Ask ask;
  };
  const Row rows[] = {
      {u"--autostart", false, true, Ask::Nothing},
      {u"--autostart", true, true, Ask::Nothing},
      {u"/AutoStart", true, true, Ask::Nothing},
      {u"--help", false, false, Ask::Help},
      {u"-h", false, false, Ask::Help},
      {u"--help", true, false, Ask::Help},
      {u"/?", true, false, Ask::Help},
      {u"/HELP", true, false, Ask::Help},
      {u"--version", false, false, Ask::Version},
      {u"/version", true, false, Ask::Version},
      {u"--folders", false, false, Ask::Nothing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE((row.windows_forms ? "windows: " : "linux: ") + ToUtf8(row.arg));
    const CommandLine line = ParseCommandLine({row.arg}, row.windows_forms);
    EXPECT_TRUE(line.valid);
    EXPECT_EQ(line.autostart, row.autostart);
    EXPECT_EQ(line.ask, row.ask);
  }
}

TEST(CommandLine, Replies) {
  struct Row {
    const char* row;
    std::vector<std::u16string> args;
    bool windows_forms;
    bool replies;
    int status;
    bool error;
    std::string starts;
  };
  const Row rows[] = {
      {"ordinary start", {}, false, false, 0, false, ""},
      {"menu request", {u"--folders"}, false, false, 0, false, ""},
      {"start at login", {u"--autostart"}, false, false, 0, false, ""},
      {"help", {u"--help"}, false, true, 0, false, "使い方: koropon-navi "},
      {"version", {u"--version"}, false, true, 0, false, "koropon-navi 1."},
      {"unknown", {u"--frobnicate"}, false, true, kUsageExitStatus, true, "使い方: koropon-navi "},
      {"windows help", {u"/?"}, true, true, 0, false, "使い方: koropon-navi "},
      {"windows version", {u"/version"}, true, true, 0, false, "ころぽんナビ 1."},
      {"windows unknown", {u"/x"}, true, true, kUsageExitStatus, true, "使い方: koropon-navi "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    const std::optional<CommandReply> reply =
        ReplyTo(ParseCommandLine(row.args, row.windows_forms), row.windows_forms);
    ASSERT_EQ(reply.has_value(), row.replies);
    if (!reply) continue;
    EXPECT_EQ(reply->status, row.status);
    EXPECT_EQ(reply->error, row.error);
    EXPECT_TRUE(ToUtf8(reply->text).starts_with(row.starts)) << ToUtf8(reply->text);
    EXPECT_NE(reply->text.back(), u'\n');
  }
  // The help names every option of its build, the one for the start at login among them.
  for (const bool windows : {false, true}) {
    const std::string help = ToUtf8(ReplyTo({.ask = CommandLine::Ask::Help}, windows)->text);
    for (const char* option : {"folders", "settings", "autostart", "help", "version"})
      EXPECT_NE(help.find(std::string(windows ? "/" : "--") + option), std::string::npos)
          << option << (windows ? " (windows)" : "");
  }
}

}  // namespace
}  // namespace koropon
