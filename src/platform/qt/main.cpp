#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a long report when it finds no display; say it in one line instead.
bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
  if (!HasDisplay()) {
    std::fputs("koropon-navi: no graphical session (DISPLAY and WAYLAND_DISPLAY are unset); "
               "start it from a desktop session, or in a virtual one with: xvfb-run -a koropon-navi\n",
               stderr);
    return 1;
  }
  QApplication app(argc, argv);
  return 0;
}
