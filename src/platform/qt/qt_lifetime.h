#pragma once
#include "ports/lifetime.h"

namespace koropon {

// Runs and ends Qt's event loop; the application is set not to quit by itself when its last
// window closes, so this is the one way out.
class QtLifetime final : public Lifetime {
 public:
  // Qt's event loop, until Quit(); returns its status.
  int Run();
  void Quit() override;

 private:
  bool running_ = false;
};

}  // namespace koropon
