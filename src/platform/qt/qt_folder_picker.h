#pragma once
// The folder picker as QFileDialog's directory chooser (the desktop's native one where it
// has one).
#include "platform/folder_picker.h"

namespace koropon {

class QtFolderPicker final : public FolderPicker {
 public:
  std::optional<std::u16string> Browse(const std::u16string& title) override;
};

}  // namespace koropon
