#pragma once
// File facts, each asked in a child process of its own.
#include "ports/file_system.h"

namespace koropon {

class QtFileSystem final : public FileSystem {
 public:
  bool IsDirectory(const std::u16string& path) override;
};

}  // namespace koropon
