#include "platform/qt/qt_display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace koropon {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string DeadXDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') {
    if (std::strncmp(platform, "xcb", 3) != 0) return {};
  } else if (Set("WAYLAND_DISPLAY")) {
    return {};  // Qt may well take Wayland; its failure there is its own
  }
  if (!Set("DISPLAY")) return {};
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool dead = xcb_connection_has_error(connection) != 0;
  xcb_disconnect(connection);
  return dead ? std::getenv("DISPLAY") : std::string();
}

}  // namespace koropon
