// The Windows-only folders mapped to their freedesktop meaning, in a temporary home with the
// XDG variables each case sets.
#include "platform/qt/qt_system_folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/qt/qt_env.h"
#include "platform/qt/qt_text.h"

namespace koropon {
namespace {

using testing::ScopedEnv;

// "~" in a case stands for the temporary home.
struct FolderCase {
  const char* name;
  KnownFolder folder;
  // Applied after SetUp has cleared the XDG variables, so a case lists only what differs from an
  // empty environment.
  std::vector<std::pair<const char*, const char*>> env;  // value nullptr: unset
  std::vector<const char*> dirs;                         // made below the home first
  // Path and content of each file; missing parent directories are made by the test.
  std::vector<std::pair<const char*, const char*>> files;
  const char* expected;  // "" for none
  // Checked apart from the path, since a folder can count as available before it exists:
  // DocumentsDefault expects true although ~/Documents is never made.
  bool has;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class QtSystemFoldersTest : public ::testing::TestWithParam<FolderCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    env_.Set("HOME", QFile::encodeName(home_.path()));
    // Unset so that the settings of the desktop running the tests cannot leak into a case.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP", "TMPDIR"})
      env_.Unset(name);
  }
  // Only a leading "~" is replaced: with a home of /tmp/h, "~/cfg" becomes /tmp/h/cfg. The
  // relative "cfg", the absolute /usr/share/fonts and the empty string pass through unchanged,
  // which the cases rely on.
  QString Home(const char* text) const {
    QString s = QString::fromUtf8(text);
    if (s.startsWith(QLatin1Char('~'))) s.replace(0, 1, home_.path());
    return s;
  }

  QTemporaryDir home_;
  ScopedEnv env_;
};

TEST_P(QtSystemFoldersTest, SpecialFolder) {
  const FolderCase& c = GetParam();
  // Environment, directories and files are all in place before QtSystemFolders is constructed, so
  // the result does not depend on when it reads them.
  for (const auto& [name, value] : c.env) {
    if (value == nullptr)
      env_.Unset(name);
    else
      env_.Set(name, Home(value).toUtf8());
  }
  for (const char* dir : c.dirs) ASSERT_TRUE(QDir().mkpath(Home(dir))) << dir;
  for (const auto& [path, content] : c.files) {
    QFile file(Home(path));
    // open does not create directories, so the file's parent is made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QtSystemFolders folders;
  // An expected "" stays empty in Home, so it stands for no folder and not for the home itself.
  EXPECT_EQ(ToQString(folders.SpecialFolder(c.folder)), Home(c.expected));
  EXPECT_EQ(folders.HasSpecialFolder(c.folder), c.has);
}

// $HOME is written literally and has to be expanded by the code that reads the file, so the
// documents entry ends up as ~/書類.
const char kUserDirs[] =
    "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"$HOME/書類\"\n";

// Documents and Startup are answered without their folder existing, but the user's fonts folder
// must exist: ~/data without fonts falls back to /usr/share/fonts. SendTo needs the scripts folder
// itself, so ~/.local/share/nautilus alone gives none. When both file managers have one, the
// desktop decides, GNOME for nautilus and X-Cinnamon for nemo. A relative XDG_CONFIG_HOME is
// ignored. Favorites gives none even though ~/Favorites exists, and 0xFF checks that a number
// outside the known folders gives none too.
INSTANTIATE_TEST_SUITE_P(
    Mapping, QtSystemFoldersTest,
    ::testing::Values(
        FolderCase{"DocumentsFromUserDirs",
                   KnownFolder::Documents,
                   {{"XDG_CONFIG_HOME", "~/cfg"}},
                   {},
                   {{"~/cfg/user-dirs.dirs", kUserDirs}},
                   "~/書類",
                   true},
        FolderCase{"DocumentsDefault", KnownFolder::Documents, {}, {}, {}, "~/Documents", true},
        FolderCase{"FavouritesNone", KnownFolder::Favorites, {}, {"~/Favorites"}, {}, "", false},
        FolderCase{"StartupUnderConfigHome",
                   KnownFolder::Startup,
                   {{"XDG_CONFIG_HOME", "~/cfg"}},
                   {},
                   {},
                   "~/cfg/autostart",
                   true},
        FolderCase{"StartupDefault", KnownFolder::Startup, {}, {}, {}, "~/.config/autostart", true},
        FolderCase{"StartupRelativeConfigHomeIgnored",
                   KnownFolder::Startup,
                   {{"XDG_CONFIG_HOME", "cfg"}},
                   {},
                   {},
                   "~/.config/autostart",
                   true},
        FolderCase{"FontsOfTheUser",
                   KnownFolder::Fonts,
                   {{"XDG_DATA_HOME", "~/data"}},
                   {"~/data/fonts"},
                   {},
                   "~/data/fonts",
                   true},
        FolderCase{"FontsOfTheUserDefaultDataHome",
                   KnownFolder::Fonts,
                   {},
                   {"~/.local/share/fonts"},
                   {},
                   "~/.local/share/fonts",
                   true},
        FolderCase{"FontsOfTheSystem",
                   KnownFolder::Fonts,
                   {{"XDG_DATA_HOME", "~/data"}},
                   {"~/data"},
                   {},
                   "/usr/share/fonts",
                   true},
        FolderCase{"SendToNautilus",
                   KnownFolder::SendTo,
                   {},
                   {"~/.local/share/nautilus/scripts"},
                   {},
                   "~/.local/share/nautilus/scripts",
                   true},
        FolderCase{"SendToNemo",
                   KnownFolder::SendTo,
                   {},
                   {"~/.local/share/nemo/scripts"},
                   {},
                   "~/.local/share/nemo/scripts",
                   true},
        FolderCase{"SendToBothOnGnome",
                   KnownFolder::SendTo,
                   {{"XDG_CURRENT_DESKTOP", "GNOME"}},
                   {"~/.local/share/nautilus/scripts", "~/.local/share/nemo/scripts"},
                   {},
                   "~/.local/share/nautilus/scripts",
                   true},
        FolderCase{"SendToBothOnCinnamon",
                   KnownFolder::SendTo,
                   {{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}},
                   {"~/.local/share/nautilus/scripts", "~/.local/share/nemo/scripts"},
                   {},
                   "~/.local/share/nemo/scripts",
                   true},
        FolderCase{"SendToUnderDataHome",
                   KnownFolder::SendTo,
                   {{"XDG_DATA_HOME", "~/data"}},
                   {"~/data/nautilus/scripts", "~/.local/share/nemo/scripts"},
                   {},
                   "~/data/nautilus/scripts",
                   true},
        FolderCase{
            "SendToNone", KnownFolder::SendTo, {}, {"~/.local/share/nautilus"}, {}, "", false},
        FolderCase{"UnknownNumber", static_cast<KnownFolder>(0xFF), {}, {}, {}, "", false}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

struct TempCase {
  const char* name;
  const char* tmpdir;  // nullptr: unset
  const char* expected;
};

void PrintTo(const TempCase& c, std::ostream* os) { *os << c.name; }

// Needs no temporary home: the answer is built from TMPDIR alone, and the folders named in the
// cases are not created.
class QtTempFolderTest : public ::testing::TestWithParam<TempCase> {};

TEST_P(QtTempFolderTest, EndsWithTheSeparator) {
  const TempCase& c = GetParam();
  ScopedEnv env;
  // Unset and empty are different states of the environment, so they are set up separately, though
  // both must give /tmp/.
  if (c.tmpdir == nullptr)
    env.Unset("TMPDIR");
  else
    env.Set("TMPDIR", c.tmpdir);
  QtSystemFolders folders;
  EXPECT_EQ(ToQString(folders.TempFolder()), QString::fromUtf8(c.expected));
}

// The result ends in exactly one separator, so a file name can be appended directly: /var/tmp/me
// gains a slash, while /var/tmp/me/ does not get a second one.
INSTANTIATE_TEST_SUITE_P(
    Temp, QtTempFolderTest,
    ::testing::Values(TempCase{"Unset", nullptr, "/tmp/"}, TempCase{"Empty", "", "/tmp/"},
                      TempCase{"Set", "/var/tmp/me", "/var/tmp/me/"},
                      TempCase{"SetWithSeparator", "/var/tmp/me/", "/var/tmp/me/"},
                      TempCase{"Japanese", "/tmp/一時", "/tmp/一時/"}),
    [](const ::testing::TestParamInfo<TempCase>& info) { return std::string(info.param.name); });

// Both answers are fixed paths, so no environment is prepared. Unlike TempFolder, SystemFolder has
// no separator at its end, so a caller that appends a name must add one.
TEST(QtSystemFolders, WindowsAndSystemFolders) {
  QtSystemFolders folders;
  EXPECT_EQ(folders.WindowsFolder(), u"/");
  EXPECT_EQ(folders.SystemFolder(), u"/usr/bin");
}

}  // namespace
}  // namespace koropon
