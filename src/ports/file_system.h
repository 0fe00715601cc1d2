#pragma once
// The few facts about files the commands check before handing a path to the shell.
#include <string>

namespace koropon {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when `path` names an existing directory (following links). Called on a worker
  // thread, several at once, and may never return (a share that does not answer): it must
  // touch no state of the user-interface thread.
  virtual bool IsDirectory(const std::u16string& path) = 0;
};

}  // namespace koropon
