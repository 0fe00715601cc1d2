#pragma once
#include "ports/lifetime.h"

namespace koropon {

// Ends Qt's event loop; the application is set not to quit by itself when its last window
// closes, so this is the one way out.
class QtLifetime final : public Lifetime {
 public:
  void Quit() override;
};

}  // namespace koropon
