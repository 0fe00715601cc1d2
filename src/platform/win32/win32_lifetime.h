#pragma once
// Ends the program's message loop.
#include "ports/lifetime.h"

namespace koropon {

class Win32EventPump;

class Win32Lifetime : public Lifetime {
 public:
  explicit Win32Lifetime(Win32EventPump& pump) : pump_(pump) {}
  void Quit() override;

 private:
  Win32EventPump& pump_;
};

}  // namespace koropon
