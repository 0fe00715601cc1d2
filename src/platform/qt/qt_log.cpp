/*
 * Sends each log line to Qt's logging: the area picks a category, whose filter rules decide
 * whether the warning is written.
 */
#include "platform/qt/qt_log.h"

#include <QLoggingCategory>
#include <QString>

namespace koropon {

namespace {

Q_LOGGING_CATEGORY(kSettingsCategory, LogAreaName(LogArea::Settings))
Q_LOGGING_CATEGORY(kFoldersCategory, LogAreaName(LogArea::Folders))
Q_LOGGING_CATEGORY(kClipboardCategory, LogAreaName(LogArea::Clipboard))
Q_LOGGING_CATEGORY(kShellCategory, LogAreaName(LogArea::Shell))
Q_LOGGING_CATEGORY(kMenusCategory, LogAreaName(LogArea::Menus))

const QLoggingCategory& LogCategory(LogArea area) {
  switch (area) {
    case LogArea::Settings:
      return kSettingsCategory();
    case LogArea::Folders:
      return kFoldersCategory();
    case LogArea::Clipboard:
      return kClipboardCategory();
    case LogArea::Shell:
      return kShellCategory();
    // Menus leaves the switch for the return below, which also gives a value outside the
    // enumerators a category.
    case LogArea::Menus:
      break;
  }
  return kMenusCategory();
}

}  // namespace

void QtLogSink(LogArea area, std::u16string_view line) {
  // The view need not end in a null, so its length goes along.
  const QString text = QString::fromUtf16(line.data(), static_cast<qsizetype>(line.size()));
  qCWarning(LogCategory(area)).noquote() << text;
}

}  // namespace koropon
