// Tells the moment a tray icon is painted on the screen, and optionally the moment the menu
// that a right click on it opens is painted, as the X server's picture of the screen shows
// them: the region is read with XGetImage every millisecond (a menu opened on a press five
// times as often), so what is timed is what a user would see, not a window being mapped
// before anything is drawn in it.
//
// Usage: paint_watch X Y W H [MX MY MW MH]
//   X Y W H      where the icon will appear (the tray's area); "painted" is the first
//                picture with at least kIconPixels coloured pixels (the panel and the empty
//                screen are grey and black, both test icons are yellow);
//   MX MY MW MH  with these, a right click is sent to the icon at once and the menu is
//                painted once that region holds kMenuPixels light pixels.
// Prints "ready", then "icon <seconds> <x> <y>" and "menu <seconds>".
//
//        paint_watch press BUTTON X Y MX MY MW MH
//   Presses BUTTON at X Y (an icon already on the screen) and waits for the menu as above;
//   prints "press <seconds>" once the server has taken the press, then "menu <seconds>".
//        paint_watch key KEYSYM
//   Presses and releases a key; prints "key <seconds>" once the server has taken the press.
//
// The seconds are on the monotonic clock (the one Python's time.perf_counter reads). Exit
// status 2 after a timeout of 30 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kIconPixels = 40;
constexpr int kMenuPixels = 3000;
constexpr double kTimeoutSeconds = 30;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Rect {
  int x, y, w, h;
};

struct Count {
  int pixels = 0;
  long sum_x = 0, sum_y = 0;
};

// Pixels of the region that pass `test`, with the sum of their places (for the centre).
template <typename Test>
Count CountPixels(Display* display, Window root, const Rect& r, Test test) {
  Count count;
  XImage* image = XGetImage(display, root, r.x, r.y, static_cast<unsigned>(r.w),
                            static_cast<unsigned>(r.h), AllPlanes, ZPixmap);
  if (image == nullptr) return count;
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const int red = static_cast<int>((p >> 16) & 0xFF), green = static_cast<int>((p >> 8) & 0xFF),
                blue = static_cast<int>(p & 0xFF);
      if (test(red, green, blue)) {
        ++count.pixels;
        count.sum_x += x;
        count.sum_y += y;
      }
    }
  }
  XDestroyImage(image);
  return count;
}

bool Coloured(int r, int g, int b) {
  const int high = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int low = r < g ? (r < b ? r : b) : (g < b ? g : b);
  return high - low > 60;
}

bool Light(int r, int g, int b) { return r + g + b > 3 * 150; }

// Every millisecond: often enough for a start, and leaves the server to the programs.
constexpr long kStartPollNs = 1000000;
// A menu opened on a press takes a few milliseconds: the screen is read five times as
// often, a small region, so the server stays mostly free for the programs.
constexpr long kPressPollNs = 200000;

template <typename Test>
bool WaitFor(Display* display, Window root, const Rect& r, int needed, Test test, Count& found,
             long poll_ns = kStartPollNs) {
  const double deadline = Now() + kTimeoutSeconds;
  while (Now() < deadline) {
    found = CountPixels(display, root, r, test);
    if (found.pixels >= needed) return true;
    const timespec pause{0, poll_ns};
    nanosleep(&pause, nullptr);
  }
  return false;
}

// The moment the server has taken a press sent now (its release follows at once).
double Press(Display* display, unsigned button_or_keycode, bool key) {
  if (key) {
    XTestFakeKeyEvent(display, button_or_keycode, True, CurrentTime);
  } else {
    XTestFakeButtonEvent(display, button_or_keycode, True, CurrentTime);
  }
  XSync(display, False);
  const double pressed = Now();
  if (key) {
    XTestFakeKeyEvent(display, button_or_keycode, False, CurrentTime);
  } else {
    XTestFakeButtonEvent(display, button_or_keycode, False, CurrentTime);
  }
  XFlush(display);
  return pressed;
}

int WaitForMenu(Display* display, Window root, const int* v, long poll_ns) {
  const Rect menu{v[0], v[1], v[2], v[3]};
  Count found;
  if (!WaitFor(display, root, menu, kMenuPixels, Light, found, poll_ns)) return 2;
  std::printf("menu %.6f\n", Now());
  std::fflush(stdout);
  return 0;
}

// paint_watch X Y W H [MX MY MW MH]
int WatchStart(Display* display, Window root, const int* v, bool menu) {
  const Rect icon{v[0], v[1], v[2], v[3]};
  Count found;
  if (!WaitFor(display, root, icon, kIconPixels, Coloured, found)) return 2;
  const double painted = Now();
  const int cx = icon.x + static_cast<int>(found.sum_x / found.pixels);
  const int cy = icon.y + static_cast<int>(found.sum_y / found.pixels);
  std::printf("icon %.6f %d %d\n", painted, cx, cy);
  std::fflush(stdout);
  if (!menu) return 0;

  // The right click, straight away: the menu is timed from the start, as a user who clicks
  // the moment the icon shows would see it.
  XTestFakeMotionEvent(display, DefaultScreen(display), cx, cy, CurrentTime);
  XTestFakeButtonEvent(display, 3, True, CurrentTime);
  XTestFakeButtonEvent(display, 3, False, CurrentTime);
  XFlush(display);
  return WaitForMenu(display, root, v + 4, kStartPollNs);
}

// paint_watch press BUTTON X Y MX MY MW MH
int PressIcon(Display* display, Window root, const int* v) {
  XTestFakeMotionEvent(display, DefaultScreen(display), v[1], v[2], CurrentTime);
  XSync(display, False);
  // The pointer's arrival is the host's business, not the press's.
  const timespec settle{0, 50000000};
  nanosleep(&settle, nullptr);
  std::printf("press %.6f\n", Press(display, static_cast<unsigned>(v[0]), false));
  std::fflush(stdout);
  return WaitForMenu(display, root, v + 3, kPressPollNs);
}

// paint_watch key KEYSYM
int PressKey(Display* display, const char* name) {
  const KeySym sym = XStringToKeysym(name);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) {
    std::fprintf(stderr, "paint_watch: no key %s\n", name);
    return 1;
  }
  std::printf("key %.6f\n", Press(display, code, true));
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool press = argc == 9 && std::strcmp(argv[1], "press") == 0;
  const bool key = argc == 3 && std::strcmp(argv[1], "key") == 0;
  if (argc != 5 && argc != 9 && !key) {
    std::fprintf(stderr,
                 "usage: paint_watch X Y W H [MX MY MW MH] | press BUTTON X Y MX MY MW MH | "
                 "key KEYSYM\n");
    return 1;
  }
  int v[8] = {};
  for (int i = press ? 2 : 1; i < argc && !key; ++i) v[i - (press ? 2 : 1)] = std::atoi(argv[i]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "paint_watch: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  std::printf("ready\n");
  std::fflush(stdout);
  int status = 0;
  if (key) {
    status = PressKey(display, argv[2]);
  } else if (press) {
    status = PressIcon(display, root, v);
  } else {
    status = WatchStart(display, root, v, argc == 9);
  }
  XCloseDisplay(display);
  return status;
}
