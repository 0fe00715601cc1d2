#pragma once
// The system's folder picker.
#include <optional>
#include <string>

namespace koropon {

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // Shows the modal picker of file-system folders under `title`; the chosen folder's path
  // (possibly empty), or nothing when the user cancelled.
  virtual std::optional<std::u16string> Browse(const std::u16string& title) = 0;
};

}  // namespace koropon
