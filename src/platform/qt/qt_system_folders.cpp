/*
 * Answers folder questions as UTF-16 text from fixed paths, environment variables and the XDG
 * directories. SpecialFolder and HasSpecialFolder share Lookup, so a folder counts as present
 * exactly when its path is not empty. Nothing is kept between calls.
 */
#include "platform/qt/qt_system_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_xdg.h"

namespace koropon {

namespace {

bool IsDir(const QString& path) { return QFileInfo(path).isDir(); }

QString Fonts() {
  const QString user_fonts = XdgDataHome() + QStringLiteral("/fonts");
  // The system-wide folder is given without a check, so the result is never empty.
  return IsDir(user_fonts) ? user_fonts : QStringLiteral("/usr/share/fonts");
}

// The file manager's scripts folder is what its context menu offers items to, the nearest
// thing to "Send to". Cinnamon's file manager comes first on Cinnamon.
QString FileManagerScripts() {
  QStringList managers = {QStringLiteral("nautilus"), QStringLiteral("nemo")};
  if (qEnvironmentVariable("XDG_CURRENT_DESKTOP")
          .contains(QLatin1String("Cinnamon"), Qt::CaseInsensitive)) {
    // A substring in any case is enough, so X-Cinnamon puts nemo first; the order decides when
    // both scripts folders exist.
    managers.swapItemsAt(0, 1);
  }
  for (const QString& manager : managers) {
    const QString scripts = XdgDataHome() + QLatin1Char('/') + manager + QStringLiteral("/scripts");
    if (IsDir(scripts)) return scripts;
  }
  return {};
}

}  // namespace

std::u16string QtSystemFolders::WindowsFolder() { return u"/"; }

std::u16string QtSystemFolders::SystemFolder() { return u"/usr/bin"; }

std::u16string QtSystemFolders::TempFolder() {
  QString temp = qEnvironmentVariable("TMPDIR");
  if (temp.isEmpty()) temp = QStringLiteral("/tmp");
  // Added only when missing: /var/tmp becomes /var/tmp/, while /tmp/ stays as it is.
  if (!temp.endsWith(QLatin1Char('/'))) temp += QLatin1Char('/');
  return ToU16(temp);
}

QString QtSystemFolders::Lookup(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Documents:
      return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case KnownFolder::Startup:
      return XdgConfigHome() + QStringLiteral("/autostart");
    case KnownFolder::Fonts:
      return Fonts();
    case KnownFolder::SendTo:
      return FileManagerScripts();
    case KnownFolder::Favorites:  // no counterpart here
      break;
  }
  return {};
}

std::u16string QtSystemFolders::SpecialFolder(KnownFolder folder) { return ToU16(Lookup(folder)); }

// Startup counts as present even before autostart exists, since Lookup checks the disk only for
// Fonts and SendTo.
bool QtSystemFolders::HasSpecialFolder(KnownFolder folder) { return !Lookup(folder).isEmpty(); }

}  // namespace koropon
