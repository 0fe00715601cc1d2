// The smaller adapters: the clipboard's plain text, directory checks, the tray's activation
// reasons and images, the settings program's choice, and where the settings file goes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_env.h"
#include "platform/qt/qt_file_system.h"
#include "platform/qt/qt_settings_program.h"
#include "platform/qt/qt_startup.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_xdg.h"
#include "settings/as_normal_user.h"

namespace koropon {
namespace {

using testing::ScopedEnv;

// The second half matters as much as the first: setting an empty text has to replace the earlier
// path. An adapter that ignored empty input would still hand back the old path on the last read.
TEST(QtClipboard, JapaneseTextRoundTrip) {
  QtClipboard clipboard;
  clipboard.SetText(u"/home/user/書類/報告.txt");
  EXPECT_EQ(clipboard.GetText(), u"/home/user/書類/報告.txt");
  clipboard.SetText(u"");
  EXPECT_EQ(clipboard.GetText(), u"");
}

// An image and raw bytes are on offer but no text and no file list, so the adapter has to answer
// with an empty string rather than with some conversion of the data.
TEST(QtClipboard, DataWithoutTextReadsAsEmpty) {
  auto* data = new QMimeData;
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  data->setImageData(image);
  // The length 3 is given because the first byte is zero; a QByteArray built from the bare pointer
  // would stop there and hold nothing.
  data->setData(QStringLiteral("application/octet-stream"), QByteArray("\x00\x01\x02", 3));
  // The clipboard takes ownership of the data object, so the test must neither delete it nor use
  // it for a later copy.
  QGuiApplication::clipboard()->setMimeData(data);
  EXPECT_EQ(QtClipboard().GetText(), u"");
}

// The rows fix the order of preference. The first local file of a URI list wins over the text, so
// two listed files read as /tmp/a alone. A file URL with a host is not local, and the text beside
// it is read instead. A text that is itself a local file URL is decoded, "a%20b" becoming "a b",
// while a web address stays as it is.
TEST(QtClipboard, CopiedFileReadsAsItsLocalPath) {
  struct Row {
    const char* row;
    QByteArray uri_list;
    QString text;
    std::u16string read;
  };
  const Row rows[] = {
      {"a file manager's copy", "file:///tmp/%E6%9B%B8%E9%A1%9E/a.txt\r\n",
       QStringLiteral("/tmp/書類/a.txt"), u"/tmp/書類/a.txt"},
      {"the list alone", "# two\r\nfile:///tmp/a\r\nfile:///tmp/b\r\n", QString(), u"/tmp/a"},
      {"a remote file: the text stands", "file://server/a\r\n", QStringLiteral("server a"),
       u"server a"},
      {"a file URI as text", QByteArray(), QStringLiteral("file:///tmp/a%20b"), u"/tmp/a b"},
      {"a web address as text", QByteArray(), QStringLiteral("https://example.com/"),
       u"https://example.com/"},
  };
  for (const Row& row : rows) {
    auto* data = new QMimeData;
    // A format is added only where the row has it, so an empty field means that the format is
    // absent from the clipboard, not that it is present with no content.
    if (!row.uri_list.isEmpty()) data->setData(QStringLiteral("text/uri-list"), row.uri_list);
    if (!row.text.isEmpty()) data->setText(row.text);
    QGuiApplication::clipboard()->setMimeData(data);
    EXPECT_EQ(QtClipboard().GetText(), row.read) << row.row;
  }
}

// Links are judged by what they lead to: a link to a folder counts as a folder, and a link whose
// target does not exist is answered with false, as any missing path is.
TEST(QtFileSystem, IsDirectory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("フォルダ")));
  QFile file(root + QStringLiteral("/file.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/フォルダ"), root + QStringLiteral("/to-dir")));
  // The target "missing" is never created, which leaves this link dangling. The same name serves
  // below as the path that does not exist at all.
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/missing"), root + QStringLiteral("/dangling")));

  const struct {
    const char* name;
    QString path;
    bool expected;
  } cases[] = {
      {"directory", root + QStringLiteral("/フォルダ"), true},
      {"directory with a trailing slash", root + QStringLiteral("/フォルダ/"), true},
      {"root", QStringLiteral("/"), true},
      {"link to a directory", root + QStringLiteral("/to-dir"), true},
      {"file", root + QStringLiteral("/file.txt"), false},
      {"dangling link", root + QStringLiteral("/dangling"), false},
      {"missing", root + QStringLiteral("/missing"), false},
      {"empty", QString(), false},
  };
  QtFileSystem files;
  for (const auto& c : cases) {
    EXPECT_EQ(files.IsDirectory(ToU16(c.path)), c.expected) << c.name;
  }
}

// The reason alone does not decide the menu. A middle click opens the settings menu on a
// status-notifier host but nothing on an XEmbed tray, so the host kind has to be passed along with
// it. Double clicks and unknown reasons open nothing.
TEST(QtTrayIcon, ActivationReasonsAsMenus) {
  using R = QSystemTrayIcon;
  constexpr auto kSni = TrayHostKind::StatusNotifier;
  constexpr auto kXEmbed = TrayHostKind::XEmbed;
  const struct {
    const char* name;
    R::ActivationReason reason;
    TrayHostKind host;
    std::optional<TrayMenu> expected;
  } cases[] = {
      {"right button", R::Context, kXEmbed, TrayMenu::Folder},
      {"left button", R::Trigger, kXEmbed, TrayMenu::Settings},
      {"Activate", R::Trigger, kSni, TrayMenu::Settings},
      {"SecondaryActivate (GNOME's middle click)", R::MiddleClick, kSni, TrayMenu::Settings},
      {"middle button on an XEmbed tray", R::MiddleClick, kXEmbed, std::nullopt},
      {"double click", R::DoubleClick, kXEmbed, std::nullopt},
      {"double click on a status-notifier host", R::DoubleClick, kSni, std::nullopt},
      {"unknown", R::Unknown, kSni, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TrayMenuForReason(c.reason, c.host), c.expected) << c.name;
}

TEST(QtTrayIcon, BothImagesInEverySize) {
  for (TrayImage image : {TrayImage::Normal, TrayImage::Busy}) {
    const QIcon icon = TrayImageIcon(image);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      // QIcon does not enlarge a stored pixmap beyond its own size, so an icon lacking a large
      // image would come back smaller than asked and fail the size check.
      const QImage pixels = icon.pixmap(size, size).toImage();
      EXPECT_EQ(pixels.size(), QSize(size, size))
          << (image == TrayImage::Busy ? "busy " : "normal ") << size;
    }
  }
  // The size checks would also pass if both values gave the same picture; this comparison makes
  // sure that the two can be told apart.
  EXPECT_NE(TrayImageIcon(TrayImage::Normal).pixmap(32).toImage(),
            TrayImageIcon(TrayImage::Busy).pixmap(32).toImage());
}

struct ProgramCase {
  const char* name;
  const char* desktops;  // XDG_CURRENT_DESKTOP
  // File names created as executables in the folder that serves as the whole PATH. Their order has
  // no bearing on which one is expected.
  std::vector<const char*> installed;
  const char* expected;  // "" for none
};

// GoogleTest finds this by argument lookup and prints the case's name in its messages instead of a
// dump of the struct's bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

class QtSettingsProgramTest : public ::testing::TestWithParam<ProgramCase> {};

// Each case builds its own PATH from one temporary folder, so programs really installed on the
// machine cannot affect the result. The answer is expected as a full path inside that folder.
TEST_P(QtSettingsProgramTest, FoundFromTheDesktopAndPath) {
  const ProgramCase& c = GetParam();
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  for (const char* program : c.installed) {
    QFile file(bin.filePath(QString::fromUtf8(program)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QFile plain(bin.filePath(QStringLiteral("systemsettings-not-executable")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  ScopedEnv env;
  env.Set("PATH", QFile::encodeName(bin.path()));

  const QString found = FindSettingsProgram(QString::fromUtf8(c.desktops));
  // An empty expectation becomes a null QString. Qt treats null and empty strings as equal, so the
  // comparison accepts either form of "none".
  const QString expected =
      *c.expected == '\0' ? QString() : bin.filePath(QString::fromUtf8(c.expected));
  EXPECT_EQ(found, expected);
}

// The desktop's own program comes first, whatever else is installed: "ubuntu:GNOME" is split at
// the colon, and GNOME picks gnome-control-center although the Xfce program is there too. Names
// match in any case. When the desktop's program is absent or no desktop is named, another known
// program is taken, as XFCE with only lxqt-config shows; a program outside the known ones is not.
INSTANTIATE_TEST_SUITE_P(
    Desktops, QtSettingsProgramTest,
    ::testing::Values(
        ProgramCase{"Kde", "KDE", {"systemsettings", "gnome-control-center"}, "systemsettings"},
        ProgramCase{"KdeOlderName", "KDE", {"systemsettings5"}, "systemsettings5"},
        ProgramCase{"UbuntuGnome",
                    "ubuntu:GNOME",
                    {"xfce4-settings-manager", "gnome-control-center"},
                    "gnome-control-center"},
        ProgramCase{"Xfce",
                    "XFCE",
                    {"gnome-control-center", "xfce4-settings-manager"},
                    "xfce4-settings-manager"},
        ProgramCase{"Cinnamon",
                    "X-Cinnamon",
                    {"gnome-control-center", "cinnamon-settings"},
                    "cinnamon-settings"},
        ProgramCase{"Mate", "MATE", {"mate-control-center"}, "mate-control-center"},
        ProgramCase{"LxqtAnyCase", "lxqt", {"systemsettings", "lxqt-config"}, "lxqt-config"},
        ProgramCase{
            "SecondDesktopName", "Budgie:GNOME", {"gnome-control-center"}, "gnome-control-center"},
        ProgramCase{"OtherDesktopsProgram", "XFCE", {"lxqt-config"}, "lxqt-config"},
        ProgramCase{"NoDesktopNamed", "", {"mate-control-center"}, "mate-control-center"},
        ProgramCase{"NoneInstalled", "KDE", {}, ""},
        ProgramCase{"UnknownProgramIgnored", "KDE", {"settings"}, ""}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// The first two desktop names lead to the same program. It must be listed once, which puts KDE's
// systemsettings at index 1 rather than 2.
TEST(QtSettingsProgram, CandidatesNeverRepeat) {
  QStringList candidates = SettingsProgramCandidates(QStringLiteral("X-Cinnamon:Cinnamon:KDE"));
  EXPECT_EQ(candidates.first(), QStringLiteral("cinnamon-settings"));
  EXPECT_EQ(candidates.at(1), QStringLiteral("systemsettings"));
  // removeDuplicates returns how many entries it took out, so 0 means that there were none. It
  // changes the list, which is why the list is not const.
  EXPECT_EQ(candidates.removeDuplicates(), 0);
}

// Both environment variables point into a fresh temporary folder, so the tests leave the real
// settings of the user running them alone. The "cfg" folder is not created here, which lets a test
// tell whether the code under test made it.
class QtSettingsDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    env_.Set("HOME", QFile::encodeName(home_.path()));
    env_.Set("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("cfg"))));
  }
  QString Fallback() const { return home_.filePath(QStringLiteral("cfg/koropon-navi")); }
  // This is more than a lookup: SettingsPlaceFor may create the config folder when it falls back
  // to it, and the tests check for that folder afterwards.
  static QString Place(const QString& program) { return ToQString(SettingsPlaceFor(program).dir); }

  QTemporaryDir home_;
  ScopedEnv env_;
};

TEST_F(QtSettingsDirectoryTest, WritableProgramDirectoryKeepsTheSettings) {
  const QString program = home_.filePath(QStringLiteral("ころぽん"));
  ASSERT_TRUE(QDir().mkpath(program));
  EXPECT_EQ(Place(program), program);
  // An empty read_dir means that there is no second folder to read settings from; it is filled
  // when the program's folder can be read but not written.
  EXPECT_TRUE(SettingsPlaceFor(program).read_dir.empty());
  // Choosing the program's folder must not leave an unused config folder behind.
  EXPECT_FALSE(QFileInfo::exists(Fallback()));
}

TEST_F(QtSettingsDirectoryTest, MissingProgramDirectoryUsesTheConfigHome) {
  EXPECT_EQ(Place(home_.filePath(QStringLiteral("gone"))), Fallback());
  EXPECT_TRUE(QFileInfo(Fallback()).isDir()) << "created";
}

TEST_F(QtSettingsDirectoryTest, ReadOnlyProgramDirectoryUsesTheConfigHome) {
  const QString program = home_.filePath(QStringLiteral("opt"));
  ASSERT_TRUE(QDir().mkpath(program));
  // Without write permission no file can be made in the folder; the execute permission stays so
  // that its contents can still be reached.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
  // Run as root, the tests look as a normal user: root may write any folder.
  enum Failed { kPlace = 1, kRead = 2, kMade = 4 };
  // The outcome travels as one number with a bit per failed check: 0 is full success, and 5 would
  // mean that the place and the creation failed while the read folder was right. An empty optional
  // means that the check did not run.
  const std::optional<int> failed = testing::AsNormalUser(
      {QFile::encodeName(home_.path()).toStdString(), QFile::encodeName(program).toStdString()},
      [&] {
        return (Place(program) != Fallback() ? kPlace : 0) |
               (ToQString(SettingsPlaceFor(program).read_dir) != program ? kRead : 0) |
               (!QFileInfo(Fallback()).isDir() ? kMade : 0);
      });
  // This has to be an ASSERT, since the lines below dereference the optional.
  ASSERT_TRUE(failed) << "the check could not run as a normal user";
  EXPECT_FALSE(*failed & kPlace) << "the settings go to the config home";
  EXPECT_FALSE(*failed & kRead) << "the program's folder is still read";
  EXPECT_FALSE(*failed & kMade) << "the config home's folder is made";
}

TEST_F(QtSettingsDirectoryTest, ProgramDirectoryOfAnotherUserUsesTheConfigHome) {
  // A folder the program can write but does not own (root's view of another user's folder,
  // or a shared one) is no portable copy of this user's.
  const QString program = home_.filePath(QStringLiteral("others"));
  ASSERT_TRUE(QDir().mkpath(program));
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  // Root can still write here after the change of owner, so a fallback can only come from looking
  // at the ownership, not from a failed write test.
  ASSERT_EQ(chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
  EXPECT_EQ(Place(program), Fallback());
}

// When HOME is unset, empty, relative or the root, the home folder comes from the user's passwd
// entry. If that entry is the root as well, the result is an empty string.
TEST_F(QtSettingsDirectoryTest, HomeThatIsNoAbsoluteFolderIsNeverTheRoot) {
  // SetUp gave this variable a value, which would hide how the config folder is derived from HOME.
  env_.Unset("XDG_CONFIG_HOME");
  const QString passwd_home = QDir::cleanPath(QFile::decodeName(getpwuid(getuid())->pw_dir));
  const QString want = passwd_home == QDir::rootPath() ? QString() : passwd_home;
  struct Row {
    const char* row;
    // No value means that the variable is removed; an empty array means that it is set but empty.
    // The two are separate cases for the code that reads it.
    std::optional<QByteArray> home;
  };
  const Row rows[] = {{"unset", std::nullopt},
                      {"empty", QByteArray()},
                      {"relative", QByteArray("home/user")},
                      {"the root", QByteArray("/")}};
  for (const Row& row : rows) {
    if (row.home)
      env_.Set("HOME", *row.home);
    else
      env_.Unset("HOME");
    EXPECT_EQ(HomeDirectory(), want) << row.row;
    // Appending "/.config" to a home of "/" would give "//.config"; this catches such a join.
    EXPECT_FALSE(XdgConfigHome().startsWith(QStringLiteral("//"))) << row.row;
  }
  // The counterpart to the rows: an absolute HOME other than the root is used as it stands, with
  // .config below it.
  env_.Set("HOME", QFile::encodeName(home_.path()));
  EXPECT_EQ(XdgConfigHome(), home_.path() + QStringLiteral("/.config"));
}

}  // namespace
}  // namespace koropon
