// The command line: an ordinary start, the two menu requests in each build's forms, and
// everything else refused with the usage.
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
      {{u"--help"}, false, false, std::nullopt},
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

}  // namespace
}  // namespace koropon
