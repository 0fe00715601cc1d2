#pragma once
// The desktop shell: the file manager through QDesktopServices and the freedesktop
// FileManager1 interface, the settings program, the trash.
#include <QDBusConnection>
#include <QObject>

#include "platform/shell.h"

namespace koropon {

class QtShell final : public Shell {
 public:
  // `bus` is where the file manager is asked for its explorer view: the session bus.
  explicit QtShell(QDBusConnection bus = QDBusConnection::sessionBus());

  bool Execute(ShellVerb verb, const std::u16string& target) override;
  void OpenShellFolder(ShellFolder folder) override;

 private:
  bool ShowFolder(const QString& path);

  QDBusConnection bus_;
  QObject pending_calls_;  // parent of the file-manager calls still waiting for their reply
};

}  // namespace koropon
