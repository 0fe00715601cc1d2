#include "platform/qt/qt_shell.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>
#include <utility>

#include "platform/qt/qt_log.h"
#include "platform/qt/qt_settings_program.h"
#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr std::int16_t kControlPanel = 3;
constexpr std::int16_t kRecycleBin = 10;

std::int32_t Result(bool accepted) { return accepted ? kShellAccepted : 0; }

// The desktop's handler for `url`; a refusal leaves a line in the log.
bool OpenUrl(const QUrl& url) {
  if (QDesktopServices::openUrl(url)) return true;
  qCWarning(LogCategory(LogArea::Shell)).noquote() << "no handler took" << url.toDisplayString();
  return false;
}

bool OpenLocal(const QString& path) {
  if (path.isEmpty()) return false;
  return OpenUrl(QUrl::fromLocalFile(path));
}

}  // namespace

QtShell::QtShell(QDBusConnection bus) : bus_(std::move(bus)) {}

std::int32_t QtShell::Execute(ShellVerb verb, const std::u16string& target) {
  const QString text = ToQString(target);
  switch (verb) {
    case ShellVerb::Default:
      return Result(OpenLocal(text));
    case ShellVerb::Explore:
      return ShowFolder(text);
    case ShellVerb::Open:
      return Result(OpenUrl(QUrl(text)));
  }
  return 0;
}

// The file manager's own window on the folder, asked for over D-Bus; the reply is awaited
// in the event loop, not here, so that a file manager that is still starting does not
// freeze the menus. Without the service, or when the call fails, the folder is opened the
// default way instead.
std::int32_t QtShell::ShowFolder(const QString& path) {
  if (path.isEmpty()) return 0;
  if (!bus_.isConnected()) return Result(OpenLocal(path));

  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"),
      QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &pending_calls_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &pending_calls_,
                   [path](QDBusPendingCallWatcher* finished) {
                     if (finished->isError()) OpenLocal(path);
                     finished->deleteLater();
                   });
  return kShellAccepted;
}

void QtShell::OpenShellFolder(std::int16_t folder) {
  if (folder == kControlPanel) {
    const QString program = FindSettingsProgram(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // An argument vector, never a command line: nothing here passes through a shell.
    if (program.isEmpty())
      qCWarning(LogCategory(LogArea::Shell)) << "no settings program for this desktop";
    else if (!QProcess::startDetached(program, QStringList{}))
      qCWarning(LogCategory(LogArea::Shell)).noquote() << "could not start" << program;
  } else if (folder == kRecycleBin) {
    OpenUrl(QUrl(QStringLiteral("trash:///")));
  }
}

}  // namespace koropon
