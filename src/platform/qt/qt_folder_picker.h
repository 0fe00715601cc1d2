#pragma once
// The folder picker as QFileDialog's directory chooser (the desktop's native one where it
// has one), open beside the tray rather than in front of it.
#include <QTranslator>
#include <memory>

#include "ports/folder_picker.h"

namespace koropon {

class QtFolderPicker final : public FolderPicker {
 public:
  QtFolderPicker() = default;
  ~QtFolderPicker() override;
  QtFolderPicker(const QtFolderPicker&) = delete;
  QtFolderPicker& operator=(const QtFolderPicker&) = delete;
  std::optional<std::u16string> Browse(const std::u16string& title) override;

 private:
  void SpeakJapanese();
  std::unique_ptr<QTranslator> translator_;  // Qt's Japanese texts, once a picker opens
};

}  // namespace koropon
