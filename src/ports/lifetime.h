#pragma once
// Ends the program's event loop.
namespace koropon {

class Lifetime {
 public:
  virtual ~Lifetime() = default;
  // No window of the program is left: leave the event loop and end the process.
  virtual void Quit() = 0;
};

}  // namespace koropon
