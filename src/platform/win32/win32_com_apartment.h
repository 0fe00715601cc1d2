#pragma once
// The thread's COM apartment. The shell calls, the folder picker and the shell's automation
// object want a single-threaded apartment on the user-interface thread; it is entered at
// the first of them, not at start, so that a start that only shows the icon never loads
// COM. The object that wWinMain holds leaves it again at the end.
namespace koropon {

class ComApartment {
 public:
  ComApartment() = default;
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // Enters the calling thread's apartment at its first call; later calls return at once.
  // True once the thread is in the apartment.
  static bool Enter();
  static bool Entered();
};

}  // namespace koropon
