#include "platform/qt/qt_folder_picker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>

#include "platform/qt/qt_text.h"

namespace koropon {

QtFolderPicker::~QtFolderPicker() {
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

void QtFolderPicker::SpeakJapanese() {
  if (translator_) return;
  // Qt's own texts of the dialog (its buttons, labels, the columns of the file list) in
  // Japanese like the rest of the program, whatever the locale. Loaded at the first picker,
  // not at the start, which needs none of them.
  translator_ = std::make_unique<QTranslator>();
  if (translator_->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator_.get());
}

std::optional<std::u16string> QtFolderPicker::Browse(const std::u16string& title) {
  SpeakJapanese();
  // No parent: the main window is never shown. Not modal either: the tray's menus stay
  // usable while the picker is open (終了 among them; the core opens no second picker), and
  // the wait below ends when the program is told to end, as every event loop does.
  QFileDialog dialog(nullptr, ToQString(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setWindowModality(Qt::NonModal);
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.show();
  // A modal dialog is made the active window by Qt itself; this one asks for it.
  dialog.raise();
  dialog.activateWindow();
  loop.exec();
  if (dialog.result() != QDialog::Accepted) return std::nullopt;  // cancelled, or the end
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
  return ToU16(chosen.first());
}

}  // namespace koropon
