#pragma once
// What the program does at a folder's choice before it opens the folder, and the stock
// reference does not: the busy image and the folder table, through the program's own Linux
// code (its tray images, its settings store over the settings file, its folder lookups).
#include <QIcon>
#include <QString>
#include <cstdint>
#include <memory>

class QSystemTrayIcon;

namespace koropon {

class FolderWork {
 public:
  // `exported`: the icon goes to a status-notifier host, which gets the program's normal
  // image by its name in the theme.
  FolderWork(QSystemTrayIcon& tray, bool exported);
  ~FolderWork();
  FolderWork(const FolderWork&) = delete;
  FolderWork& operator=(const FolderWork&) = delete;

  // The icon's image while no command runs, as the program shows it.
  const QIcon& NormalImage() const { return normal_; }
  // The first two steps of the folder command for entry `index`: the busy image, then the
  // whole folder table. The entry's path.
  QString Begin(std::int16_t index);
  // Its last step, after the pause: the normal image again.
  void End();

 private:
  struct Parts;
  QSystemTrayIcon& tray_;
  QIcon normal_;
  QIcon busy_;  // made at the first command, as the program makes it
  std::unique_ptr<Parts> parts_;
};

}  // namespace koropon
