#pragma once
// The desktop shell: the file manager through the desktop's opener (xdg-open) and the
// freedesktop FileManager1 interface, the settings program, the trash.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <string>
#include <utility>

#include "ports/shell.h"

namespace koropon {

class QtShell final : public Shell {
 public:
  // `bus` is where the file manager is asked for its explorer view: the session bus.
  explicit QtShell(QDBusConnection bus = QDBusConnection::sessionBus());

  bool Execute(ShellVerb verb, const std::u16string& target) override;
  void OpenShellFolder(ShellFolder folder) override;
  // Told what the desktop refused to open (no opener, no settings program), with the
  // reason's text for the user.
  void OnRefused(std::function<void(const std::u16string& message)> told) {
    refused_ = std::move(told);
  }

 private:
  bool ShowFolder(const QString& path);
  bool OpenLocal(const QString& path);
  bool OpenUrl(const QUrl& url);
  void Refused(const QString& what);

  std::function<void(const std::u16string&)> refused_;
  QDBusConnection bus_;
  // Parent of the file-manager calls still waiting for their reply, and of the watches on
  // the openers still running.
  QObject pending_calls_;
};

}  // namespace koropon
