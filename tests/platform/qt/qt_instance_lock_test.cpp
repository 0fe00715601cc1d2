// One instance per user: the lock file refuses a second holder while the first lives, and a
// lock left behind by a crashed instance is taken over.
#include "platform/qt/qt_instance_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "platform/qt/qt_env.h"

namespace koropon {
namespace {

// Each test has a temporary folder of its own, so its locks meet neither those of other tests nor
// that of a running program.
class QtInstanceLockTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString LockPath() const { return dir_.filePath(QStringLiteral("koropon-navi.lock")); }

  // The lock holder in a process of its own; true once it reports having the lock.
  bool StartHolder(QProcess& holder) {
    // The path is passed as an argument, and the holder's first line of output is awaited. Without
    // that report a test could ask for the lock before the holder has it. Each wait ends after ten
    // seconds.
    holder.start(QStringLiteral(KOROPON_LOCK_HOLDER), {LockPath()});
    if (!holder.waitForStarted(10000) || !holder.waitForReadyRead(10000)) return false;
    return holder.readLine().trimmed() == "locked";
  }

  QTemporaryDir dir_;
};

TEST_F(QtInstanceLockTest, SecondLockFailsWhileTheFirstIsHeld) {
  // Held by pointer so that the lock can be released in the middle of the test.
  auto first = std::make_unique<QtInstanceLock>(LockPath());
  ASSERT_TRUE(first->Acquire());
  EXPECT_TRUE(first->Acquire()) << "the holder asking again still holds it";
  QtInstanceLock second(LockPath());
  EXPECT_FALSE(second.Acquire());
  first.reset();
  QtInstanceLock third(LockPath());
  EXPECT_TRUE(third.Acquire()) << "released with its holder";
}

TEST_F(QtInstanceLockTest, LockOfAnotherLiveProcessRefuses) {
  QProcess holder;
  ASSERT_TRUE(StartHolder(holder));
  QtInstanceLock lock(LockPath());
  EXPECT_FALSE(lock.Acquire());
  // Closing the holder's standard input is its cue to end; the test then waits for the process to
  // finish before asking again.
  holder.closeWriteChannel();
  ASSERT_TRUE(holder.waitForFinished(10000));
  EXPECT_TRUE(lock.Acquire()) << "the holder ended normally";
}

TEST_F(QtInstanceLockTest, LockOfAKilledInstanceIsTakenOver) {
  QProcess holder;
  ASSERT_TRUE(StartHolder(holder));
  holder.kill();  // SIGKILL: the lock file stays behind, naming a process that is gone
  ASSERT_TRUE(holder.waitForFinished(10000));
  // Makes sure there is a leftover to take over; without the file, Acquire would succeed on an
  // empty place and prove nothing.
  ASSERT_TRUE(QFile::exists(LockPath()));
  QtInstanceLock lock(LockPath());
  EXPECT_TRUE(lock.Acquire());
}

TEST_F(QtInstanceLockTest, LockFileWithADeadPidIsTakenOver) {
  // A lock file as this process would write it, then given the number of a process that
  // has ended since.
  QByteArray content;
  {
    // The content is read while the model holds the lock, because its destructor removes the file
    // at the end of this block. The edited copy is written back afterwards.
    QLockFile model(LockPath());
    ASSERT_TRUE(model.tryLock(0));
    QFile file(LockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    content = file.readAll();
  }
  QProcess gone;
  gone.start(QStringLiteral("true"), {});
  ASSERT_TRUE(gone.waitForStarted(10000));
  // Read between start and finish, since QProcess reports 0 once the process has ended.
  const qint64 dead_pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished(10000));
  const qsizetype first_line = content.indexOf('\n');
  ASSERT_GT(first_line, 0);
  // The process number is the file's first line; the rest stays as written, so just the owner
  // differs.
  content.replace(0, first_line, QByteArray::number(dead_pid));
  {
    QFile file(LockPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  QtInstanceLock lock(LockPath());
  EXPECT_TRUE(lock.Acquire());
  qint64 pid = 0;
  QString host, app;
  QLockFile view(LockPath());
  // Reads the file without taking the lock. Finding our own process number shows that the stale
  // entry was replaced.
  ASSERT_TRUE(view.getLockInfo(&pid, &host, &app));
  EXPECT_EQ(pid, QCoreApplication::applicationPid());
}

TEST_F(QtInstanceLockTest, PlaceThatCannotHoldALockPassesToTheNext) {
  const QString no_folder = dir_.filePath(QStringLiteral("gone/koropon-navi.lock"));
  // A file where the folder should be: no lock there, whoever runs the test (root too).
  const QString file = dir_.filePath(QStringLiteral("plain-file"));
  QFile(file).open(QIODevice::WriteOnly);
  const QStringList paths = {no_folder, file + QStringLiteral("/koropon-navi.lock"), LockPath()};
  QtInstanceLock first(paths);
  ASSERT_TRUE(first.Acquire());
  EXPECT_TRUE(QFile::exists(LockPath()));
  // Places that were passed over leave no failure text once a later one works.
  EXPECT_TRUE(first.Failure().empty());
  QtInstanceLock second(paths);
  EXPECT_FALSE(second.Acquire()) << "the same places: the second instance finds the first";
  EXPECT_TRUE(second.Failure().empty()) << "a refusal, not a failure";
}

TEST_F(QtInstanceLockTest, NoPlaceAtAllIsAFailureNotASecondInstance) {
  const QString gone = dir_.filePath(QStringLiteral("gone"));
  // Neither parent folder exists, so both places fail and there is no other holder to blame.
  QtInstanceLock lock(QStringList{gone + QStringLiteral("/a/koropon-navi.lock"),
                                  gone + QStringLiteral("/b/koropon-navi.lock")});
  EXPECT_FALSE(lock.Acquire());
  const QString failure = QString::fromStdU16String(lock.Failure());
  EXPECT_FALSE(failure.contains(QStringLiteral("二重起動"))) << failure.toStdString();
  // The message must name each folder that was tried.
  EXPECT_TRUE(failure.contains(gone + QStringLiteral("/a"))) << failure.toStdString();
  EXPECT_TRUE(failure.contains(gone + QStringLiteral("/b"))) << failure.toStdString();
}

TEST(QtInstanceLockPath, RuntimeFolderFirstWhenItIsTheUsersFolder) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  // The fallback name carries the user's number, so users sharing one temporary folder get
  // separate locks.
  const QString in_temp = QDir::tempPath() + QStringLiteral("/koropon-navi-%1.lock").arg(getuid());
  struct Row {
    const char* row;
    std::optional<QByteArray> runtime;
    QString first;
  };
  const Row rows[] = {
      {"the user's folder", QFile::encodeName(runtime.path()),
       runtime.path() + QStringLiteral("/koropon-navi.lock")},
      {"unset", std::nullopt, in_temp},
      {"relative", QByteArray("run"), in_temp},
      {"no folder", QFile::encodeName(runtime.filePath(QStringLiteral("gone"))), in_temp},
  };
  for (const Row& row : rows) {
    // Made inside the loop, so the variable is put back after each row.
    testing::ScopedEnv env;
    if (row.runtime)
      env.Set("XDG_RUNTIME_DIR", *row.runtime);
    else
      env.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(DefaultInstanceLockPath(), row.first) << row.row;
  }
}

}  // namespace
}  // namespace koropon
