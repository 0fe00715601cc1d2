#include "platform/qt/qt_folder_picker.h"

#include <QFileDialog>
#include <QString>

#include "platform/qt/qt_text.h"

namespace koropon {

std::optional<std::u16string> QtFolderPicker::Browse(const std::u16string& title) {
  // No parent: the main window is never shown, and the dialog is modal for the whole
  // program anyway.
  const QString chosen = QFileDialog::getExistingDirectory(nullptr, ToQString(title), QString(),
                                                           QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;  // cancelled
  return ToU16(chosen);
}

}  // namespace koropon
