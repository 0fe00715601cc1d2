#pragma once
// The folder picker as QFileDialog's directory chooser (the desktop's native one where it
// has one).
#include "platform/folder_picker.h"

namespace koropon {

class QtFolderPicker final : public FolderPicker {
 public:
  // `flags` are the Windows picker's; Qt's chooser always offers file-system folders only.
  std::optional<std::u16string> Browse(const std::u16string& title, std::uint32_t flags) override;
};

}  // namespace koropon
