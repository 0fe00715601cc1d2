#pragma once
// The few facts about files the commands check before handing a path to the shell.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace koropon {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when `path` names an existing directory (following links). Called on a worker
  // thread, several at once, and may never return (a share that does not answer): it must
  // touch no state of the user-interface thread.
  virtual bool IsDirectory(const std::u16string& path) = 0;

  // IsDirectory's question sent to where this file system answers it (another process).
  class Question {
   public:
    virtual ~Question() = default;
    // Waits at most `wait_ms` on the calling thread, which never enters the file system
    // itself, for the answer. Nothing when it has not come by then; `rest` is then the rest
    // of the question, to be waited for on a worker thread as IsDirectory is.
    virtual std::optional<bool> Answer(std::uint32_t wait_ms, std::function<bool()>& rest) = 0;
  };
  // Sends the question for `path` at once, without waiting for the answer, so that the
  // caller can go on with other work meanwhile. Null where the file system has no such way
  // (the default): the question is then asked through IsDirectory.
  virtual std::unique_ptr<Question> SendQuestion(const std::u16string& /*path*/) { return nullptr; }
};

}  // namespace koropon
