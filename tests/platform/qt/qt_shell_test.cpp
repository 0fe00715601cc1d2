// The shell adapter against stand-ins: a recording opener and settings program on PATH, the
// URLs it hands to QDesktopServices (recorded by URL handlers, as Qt's offscreen platform
// opens nothing itself), and a file manager's FileManager1 object on a private D-Bus.
#include "platform/qt/qt_shell.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>
#include <memory>

#include "platform/qt/qt_env.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_text.h"

namespace koropon {

// The file manager's side of the explorer view: records what it was asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  // One entry per call: the URIs joined by spaces, then the startup id in brackets, so that an
  // empty id still shows, as "startup=[]".
  QStringList shown;

 public slots:
  // ExportAllSlots publishes this slot on the bus under its C++ name and parameter types, so
  // renaming it or changing its parameters changes the D-Bus method that callers find.
  void ShowFolders(const QStringList& uris, const QString& startup_id) {
    shown.append(uris.join(QLatin1Char(' ')) + QStringLiteral(" startup=[") + startup_id +
                 QLatin1Char(']'));
  }
};

// What QDesktopServices was asked to open, scheme by scheme.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  QStringList opened;

 public slots:
  // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
  // called Open that takes a QUrl. FullyEncoded keeps the percent escapes in the recorded text.
  void Open(const QUrl& url) { opened.append(url.toString(QUrl::FullyEncoded)); }
};

namespace {

using testing::ScopedEnv;

// SetUp and TearDown both walk this list, so a scheme added here is hooked and unhooked together.
// A URL of a scheme not listed never reaches urls_.
const char* const kSchemes[] = {"file", "https", "mailto", "trash"};

// Appends one line per run: the name it was started under, then each argument after a space. One
// text can therefore serve all three programs. Arguments are written as received, so an unexpanded
// "$c" stays visible in the log.
const char kRecorder[] =
    "#!/bin/sh\n"
    "printf '%s' \"$(basename \"$0\")\" >> \"$KOROPON_OPEN_LOG\"\n"
    "for a in \"$@\"; do printf ' %s' \"$a\" >> \"$KOROPON_OPEN_LOG\"; done\n"
    "echo >> \"$KOROPON_OPEN_LOG\"\n";

// Tests compare two records: the lines that started programs append to opened.log, and the URLs
// that the handlers put in urls_. Both can arrive after Execute has returned, so Recorded and
// Opened run events while they wait.
class QtShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bin_.isValid());
    for (const char* name : {"systemsettings", "gnome-control-center", "xdg-open"})
      WriteProgram(name, kRecorder);
    env_.Set("PATH", QFile::encodeName(bin_.path()) + ":/usr/bin:/bin");
    env_.Set("KOROPON_OPEN_LOG", QFile::encodeName(LogPath()));
    for (const char* scheme : kSchemes)
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls_, "Open");
  }
  void TearDown() override {
    // The handler table belongs to the whole process and points at urls_, which dies with this
    // fixture. A handler left behind would call into a destroyed object in a later test.
    for (const char* scheme : kSchemes)
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    if (daemon_.state() != QProcess::NotRunning) {
      daemon_.kill();
      daemon_.waitForFinished(5000);
    }
  }

  QString LogPath() const { return bin_.filePath(QStringLiteral("opened.log")); }

  // A failed ASSERT here leaves only this helper, and the calling test goes on. Truncate lets a
  // test replace a program that is already there.
  void WriteProgram(const char* name, const char* text) {
    QFile file(bin_.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // The owner's execute bit is what lets a PATH search accept the file. The file closes on
    // return, so its text is complete before a test runs it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // Whether every child of this process has ended and been collected, once the events of a
  // few seconds at most have run.
  bool NoChildLeft() {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
      siginfo_t info{};
      // WNOWAIT leaves an ended child uncollected, so this look cannot do the collecting that the
      // test wants to see done. ECHILD comes only when no child remains, running or ended. A
      // private bus in daemon_ would count as a child too.
      const int looked = waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT);
      if (looked < 0 && errno == ECHILD) return true;
      if (waited.elapsed() > 5000) return false;
      // Events run between looks, so that collecting done from the event loop gets its turn.
      pump_.WaitForEvents(20);
    }
  }

  // The URLs opened, once `count` have arrived (or after a few seconds).
  QStringList Opened(int count) {
    QElapsedTimer waited;
    waited.start();
    while (urls_.opened.size() < count && waited.elapsed() < 5000) pump_.WaitForEvents(20);
    // After a timeout this is simply what has arrived, and the caller's comparison reports the
    // difference.
    return urls_.opened;
  }

  // The lines the settings-program stand-ins recorded, once `count` have arrived (or after a few
  // seconds).
  QStringList Recorded(int count) {
    QElapsedTimer waited;
    waited.start();
    QStringList lines;
    while (waited.elapsed() < 5000) {
      // The file is opened afresh each round because other processes append to it. Until the first
      // of them runs it does not exist, and the list stays empty.
      QFile log(LogPath());
      if (log.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      // With a count of 0 this ends after the first read, without running any events, so a test
      // for absence must do its waiting beforehand.
      if (lines.size() >= count) break;
      pump_.WaitForEvents(20);
    }
    return lines;
  }

  // A D-Bus of this test's own, so no desktop's file manager is reached.
  bool StartPrivateBus(QString& address) {
    // With --nofork the daemon stays the direct child that TearDown can kill, and
    // --print-address=1 sends the bus address to standard output, where readLine picks it up.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return false;
    address = QString::fromUtf8(daemon_.readLine().trimmed());
    return !address.isEmpty();
  }

  QTemporaryDir bin_;
  ScopedEnv env_;
  QtEventPump pump_;
  QProcess daemon_;
  UrlRecorder urls_;
};

TEST_F(QtShellTest, DefaultOpensTheFolderAsAFileUrl) {
  // No connection was ever made under this name, so the shell gets a disconnected one.
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  EXPECT_TRUE(shell.Execute(ShellVerb::Default, u"/tmp/書類 'a' \"b\" $c"));
  // 書 becomes %E6%9B%B8, a space %20 and a double quote %22, while the single quotes and the
  // dollar sign stay as they are.
  EXPECT_EQ(
      Recorded(1),
      QStringList{QStringLiteral("xdg-open file:///tmp/%E6%9B%B8%E9%A1%9E%20'a'%20%22b%22%20$c")});
  EXPECT_TRUE(NoChildLeft()) << "the opener's end is collected";
  EXPECT_EQ(urls_.opened, QStringList{});
}

// Without xdg-open the default open is Qt's; an opener that cannot start is a refusal, told.
TEST_F(QtShellTest, DefaultOpenWithoutAnOpenerOrWithABrokenOne) {
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  QStringList told;
  shell.OnRefused([&told](const std::u16string& message) { told.append(ToQString(message)); });
  ASSERT_TRUE(QFile::remove(bin_.filePath(QStringLiteral("xdg-open"))));
  env_.Set("PATH", QFile::encodeName(bin_.path()));  // nor the system's
  EXPECT_TRUE(shell.Execute(ShellVerb::Default, u"/tmp"));
  EXPECT_EQ(Opened(1), QStringList{QStringLiteral("file:///tmp")});

  // The file is found and executable, but its interpreter does not exist, so the start itself
  // fails. That separates a broken opener from an absent one.
  WriteProgram("xdg-open", "#!/nonexistent/interpreter\n");
  EXPECT_FALSE(shell.Execute(ShellVerb::Default, u"/tmp"));
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].endsWith(QStringLiteral("\n/tmp"))) << told[0].toStdString();
  EXPECT_EQ(urls_.opened.size(), 1) << "not handed to Qt as well";
}

TEST_F(QtShellTest, OpenHandsOnTheLink) {
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  EXPECT_TRUE(shell.Execute(ShellVerb::Open, u"https://example.com/koropon?a=1"));
  EXPECT_TRUE(shell.Execute(ShellVerb::Open, u"mailto:koropon@example.com"));
  EXPECT_EQ(Opened(2), (QStringList{QStringLiteral("https://example.com/koropon?a=1"),
                                    QStringLiteral("mailto:koropon@example.com")}));
}

TEST_F(QtShellTest, EmptyTargetIsNotHandedOn) {
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  EXPECT_FALSE(shell.Execute(ShellVerb::Default, u""));
  EXPECT_FALSE(shell.Execute(ShellVerb::Explore, u""));
  // Absence cannot be waited for, so a late open gets 200 ms to show itself.
  pump_.WaitForEvents(200);
  EXPECT_EQ(urls_.opened, QStringList{});
}

TEST_F(QtShellTest, ExploreAsksTheFileManager) {
  QString address;
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
      !StartPrivateBus(address))
    GTEST_SKIP() << "no dbus-daemon to run a private bus";
  // The manager and the shell use separate connections to the one bus, and both are served by this
  // process, so the events run below also deliver the call to ShowFolders.
  QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("fm"));
  FakeFileManager manager;
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
  ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                     QDBusConnection::ExportAllSlots));

  {
    QtShell shell(QDBusConnection::connectToBus(address, QStringLiteral("shell")));
    EXPECT_TRUE(shell.Execute(ShellVerb::Explore, u"/tmp/写真 2001"));
    QElapsedTimer waited;
    waited.start();
    while (manager.shown.isEmpty() && waited.elapsed() < 5000) pump_.WaitForEvents(20);
    pump_.WaitForEvents(100);  // a reply that came back as an error would open it now
  }
  // In "%202001" the space is %20 and the folder's own 2001 follows.
  EXPECT_EQ(manager.shown,
            QStringList{QStringLiteral("file:///tmp/%E5%86%99%E7%9C%9F%202001 startup=[]")});
  EXPECT_EQ(Recorded(0), QStringList{}) << "no second window through the fallback";
  // Named connections outlive the QDBusConnection objects. Left open, "shell" would be handed back
  // to the next test that connects under that name, still tied to this test's bus.
  QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
  QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
}

TEST_F(QtShellTest, ExploreWithoutAFileManagerServiceOpensTheDefaultWay) {
  QString address;
  if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() ||
      !StartPrivateBus(address))
    GTEST_SKIP() << "no dbus-daemon to run a private bus";
  {
    QtShell shell(QDBusConnection::connectToBus(address, QStringLiteral("shell")));
    EXPECT_TRUE(shell.Execute(ShellVerb::Explore, u"/tmp"));
    // The wait stays inside the braces, so the shell is still alive while the outcome of its call
    // comes back.
    EXPECT_EQ(Recorded(1), QStringList{QStringLiteral("xdg-open file:///tmp")});
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("shell"));
}

TEST_F(QtShellTest, ExploreWithoutABusOpensTheDefaultWay) {
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  EXPECT_TRUE(shell.Execute(ShellVerb::Explore, u"/tmp"));
  EXPECT_EQ(Recorded(1), QStringList{QStringLiteral("xdg-open file:///tmp")});
}

TEST_F(QtShellTest, ShellFolders) {
  env_.Set("XDG_CURRENT_DESKTOP", "KDE");
  QtShell shell(QDBusConnection(QStringLiteral("unconnected")));
  shell.OpenShellFolder(ShellFolder::ControlPanel);
  EXPECT_EQ(Recorded(1), QStringList{QStringLiteral("systemsettings")}) << "settings";
  shell.OpenShellFolder(ShellFolder::RecycleBin);
  EXPECT_EQ(Opened(1), QStringList{QStringLiteral("trash:///")}) << "trash";
  for (std::int16_t other : {0, 4, 5, 17}) shell.OpenShellFolder(static_cast<ShellFolder>(other));
  pump_.WaitForEvents(200);
  // One line is already logged, so Recorded returns at once; the 200 ms above are what give a
  // wrong start time to appear.
  EXPECT_EQ(Recorded(1).size(), 1) << "other numbers start nothing";
  EXPECT_EQ(urls_.opened.size(), 1) << "other numbers open nothing";
}

}  // namespace
}  // namespace koropon

#include "qt_shell_test.moc"
