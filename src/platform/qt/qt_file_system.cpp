#include "platform/qt/qt_file_system.h"

#include <QFileInfo>

#include "platform/qt/qt_text.h"

namespace koropon {

bool QtFileSystem::IsDirectory(const std::u16string& path) {
  if (path.empty()) return false;
  // QFileInfo follows symbolic links, so a link to a folder counts as the folder. A local
  // QFileInfo is reentrant: safe on the folder check's worker thread.
  return QFileInfo(ToQString(path)).isDir();
}

}  // namespace koropon
