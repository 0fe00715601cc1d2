#include "platform/qt/qt_log.h"

#include <QString>

namespace koropon {

namespace {

Q_LOGGING_CATEGORY(kSettingsCategory, "koropon.settings")
Q_LOGGING_CATEGORY(kFoldersCategory, "koropon.folders")
Q_LOGGING_CATEGORY(kClipboardCategory, "koropon.clipboard")
Q_LOGGING_CATEGORY(kShellCategory, "koropon.shell")

}  // namespace

const QLoggingCategory& LogCategory(LogArea area) {
  switch (area) {
    case LogArea::Settings:
      return kSettingsCategory();
    case LogArea::Folders:
      return kFoldersCategory();
    case LogArea::Clipboard:
      return kClipboardCategory();
    case LogArea::Shell:
      break;
  }
  return kShellCategory();
}

void QtLogSink(LogArea area, std::u16string_view line) {
  const QString text = QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size()));
  qCWarning(LogCategory(area)).noquote() << text;
}

}  // namespace koropon
