#pragma once
// File facts, asked of a checker process that lives on between questions.
#include <memory>

#include "ports/file_system.h"

namespace koropon {

class QtFileSystem final : public FileSystem {
 public:
  QtFileSystem();
  ~QtFileSystem() override;
  QtFileSystem(const QtFileSystem&) = delete;
  QtFileSystem& operator=(const QtFileSystem&) = delete;

  bool IsDirectory(const std::u16string& path) override;
  // The question goes to a checker from the calling thread, which then only waits on its
  // socket.
  std::unique_ptr<Question> SendQuestion(const std::u16string& path) override;

 private:
  struct Checkers;
  class CheckerQuestion;
  // Shared with every question under way: one that hangs may outlive this object.
  std::shared_ptr<Checkers> checkers_;
};

}  // namespace koropon
