#pragma once
// The thread's COM apartment, for its lifetime. The shell calls, the folder picker and the
// shell's automation object all want a single-threaded apartment on the user-interface
// thread; wWinMain enters it once.
namespace koropon {

class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool Entered() const { return entered_; }

 private:
  bool entered_;
};

}  // namespace koropon
