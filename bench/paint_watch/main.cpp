// Tells the moment a tray icon is painted on the screen, and optionally the moment the menu
// that a right click on it opens is painted, as the X server's picture of the screen shows
// them: the region is read with XGetImage every millisecond, so what is timed
// is what a user would see, not a window being mapped before anything is drawn in it.
//
// Usage: paint_watch X Y W H [MX MY MW MH]
//   X Y W H      where the icon will appear (the tray's area); "painted" is the first
//                picture with at least kIconPixels coloured pixels (the panel and the empty
//                screen are grey and black, both test icons are yellow);
//   MX MY MW MH  with these, a right click is sent to the icon at once and the menu is
//                painted once that region holds kMenuPixels light pixels.
// Prints "ready", then "icon <seconds> <x> <y>" and "menu <seconds>", the seconds on the
// monotonic clock (the one Python's time.perf_counter reads). Exit status 2 after a
// timeout of 30 s.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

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

template <typename Test>
bool WaitFor(Display* display, Window root, const Rect& r, int needed, Test test, Count& found) {
  const double deadline = Now() + kTimeoutSeconds;
  while (Now() < deadline) {
    found = CountPixels(display, root, r, test);
    if (found.pixels >= needed) return true;
    const timespec pause{0, 1000000};  // 1 ms: often enough, and leaves the server to the programs
    nanosleep(&pause, nullptr);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 9) {
    std::fprintf(stderr, "usage: paint_watch X Y W H [MX MY MW MH]\n");
    return 1;
  }
  int v[8] = {};
  for (int i = 1; i < argc; ++i) v[i - 1] = std::atoi(argv[i]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "paint_watch: no display\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  std::printf("ready\n");
  std::fflush(stdout);

  const Rect icon{v[0], v[1], v[2], v[3]};
  Count found;
  if (!WaitFor(display, root, icon, kIconPixels, Coloured, found)) return 2;
  const double painted = Now();
  const int cx = icon.x + static_cast<int>(found.sum_x / found.pixels);
  const int cy = icon.y + static_cast<int>(found.sum_y / found.pixels);
  std::printf("icon %.6f %d %d\n", painted, cx, cy);
  std::fflush(stdout);
  if (argc == 5) return 0;

  // The right click, straight away: the menu is timed from the start, as a user who clicks
  // the moment the icon shows would see it.
  XTestFakeMotionEvent(display, DefaultScreen(display), cx, cy, CurrentTime);
  XTestFakeButtonEvent(display, 3, True, CurrentTime);
  XTestFakeButtonEvent(display, 3, False, CurrentTime);
  XFlush(display);
  const Rect menu{v[4], v[5], v[6], v[7]};
  if (!WaitFor(display, root, menu, kMenuPixels, Light, found)) return 2;
  std::printf("menu %.6f\n", Now());
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}
