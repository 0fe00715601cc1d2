/*
 * Finds the user's config and data directories. XdgConfigHome and XdgDataHome pass a variable and
 * a default to XdgBase, which falls back on HomeDirectory, and that in turn on PasswdHome. An
 * empty string means nothing usable was found, so callers must test for it before appending a
 * path.
 */
#include "platform/qt/qt_xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <vector>

namespace koropon {

namespace {

// A relative value such as `conf` counts as unset: with the home /home/u the config directory is
// then /home/u/.config.
QString XdgBase(const char* variable, const QString& default_below_home) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  const QString home = HomeDirectory();
  return home.isEmpty() ? QString() : home + QLatin1Char('/') + default_below_home;
}

QString PasswdHome() {
  // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry is no error for getpwuid_r: it returns 0 and leaves `found` null.
  // pw_dir points into `buffer`, so it is decoded into a QString before the buffer goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return {};
  return QFile::decodeName(found->pw_dir);
}

}  // namespace

QString HomeDirectory() {
  // Qt's homePath() gives the root of the file system when HOME is unset. The user database
  // is read only when HOME is of no use.
  auto usable = [](const QString& home) {
    // Compared after cleaning, so that a roundabout root such as /home/.. is refused too.
    return !home.isEmpty() && QDir::isAbsolutePath(home) &&
           QDir::cleanPath(home) != QDir::rootPath();
  };
  if (const QString home = qEnvironmentVariable("HOME"); usable(home)) return QDir::cleanPath(home);
  if (const QString home = PasswdHome(); usable(home)) return QDir::cleanPath(home);
  return {};
}

QString XdgConfigHome() { return XdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString XdgDataHome() { return XdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")); }

}  // namespace koropon
