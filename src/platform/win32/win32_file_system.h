#pragma once
// Facts about files, through the wide file functions.
#include <string>

#include "ports/file_system.h"

namespace koropon {

class Win32FileSystem : public FileSystem {
 public:
  bool IsDirectory(const std::u16string& path) override;
};

}  // namespace koropon
