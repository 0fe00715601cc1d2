#pragma once
// The desktop shell: the file manager through QDesktopServices and the freedesktop
// FileManager1 interface, the settings program, the trash.
#include <QDBusConnection>
#include <QObject>

#include "platform/shell.h"

namespace koropon {

// What Execute returns when the request was handed on; like the Windows shell, anything
// above 32 means accepted and 0 means the shell could not be reached.
inline constexpr std::int32_t kShellAccepted = 33;

class QtShell final : public Shell {
 public:
  // `bus` is where the file manager is asked for its explorer view: the session bus.
  explicit QtShell(QDBusConnection bus = QDBusConnection::sessionBus());

  std::int32_t Execute(ShellVerb verb, const std::u16string& target) override;
  void OpenShellFolder(std::int16_t folder) override;

 private:
  std::int32_t ShowFolder(const QString& path);

  QDBusConnection bus_;
  QObject pending_calls_;  // parent of the file-manager calls still waiting for their reply
};

}  // namespace koropon
