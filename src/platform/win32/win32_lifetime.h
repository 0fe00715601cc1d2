#pragma once
// Ends the program's message loop.
#include "platform/lifetime.h"

namespace koropon {

class Win32Lifetime : public Lifetime {
 public:
  void Quit() override;
};

}  // namespace koropon
