#pragma once
// The system's folder picker.
#include <cstdint>
#include <optional>
#include <string>

namespace koropon {

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  // Shows the modal picker; the chosen folder's file-system path (possibly empty), or
  // nothing when the user cancelled.
  virtual std::optional<std::u16string> Browse(const std::u16string& title,
                                               std::uint32_t flags) = 0;
};

}  // namespace koropon
