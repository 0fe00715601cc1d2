#include "platform/qt/wayland_library.h"

#include <dlfcn.h>

#include <optional>

namespace koropon {

namespace {

template <typename T>
bool Find(void* library, const char* name, T& out) {
  out = reinterpret_cast<T>(dlsym(library, name));
  return out != nullptr;
}

std::optional<WaylandLibrary> Open() {
  // Stays open for the program's life; Qt's Wayland platform uses the same library.
  void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  WaylandLibrary w{};
  const bool found = Find(library, "wl_display_connect", w.display_connect) &&
                     Find(library, "wl_display_disconnect", w.display_disconnect) &&
                     Find(library, "wl_display_get_fd", w.display_get_fd) &&
                     Find(library, "wl_display_get_error", w.display_get_error) &&
                     Find(library, "wl_display_flush", w.display_flush) &&
                     Find(library, "wl_display_prepare_read", w.display_prepare_read) &&
                     Find(library, "wl_display_cancel_read", w.display_cancel_read) &&
                     Find(library, "wl_display_read_events", w.display_read_events) &&
                     Find(library, "wl_display_dispatch_pending", w.display_dispatch_pending) &&
                     Find(library, "wl_proxy_marshal_flags", w.proxy_marshal_flags) &&
                     Find(library, "wl_proxy_add_listener", w.proxy_add_listener) &&
                     Find(library, "wl_proxy_destroy", w.proxy_destroy) &&
                     Find(library, "wl_proxy_get_version", w.proxy_get_version) &&
                     Find(library, "wl_proxy_set_user_data", w.proxy_set_user_data) &&
                     Find(library, "wl_proxy_get_user_data", w.proxy_get_user_data) &&
                     Find(library, "wl_registry_interface", w.registry_interface) &&
                     Find(library, "wl_callback_interface", w.callback_interface) &&
                     Find(library, "wl_seat_interface", w.seat_interface);
  if (!found) return std::nullopt;
  return w;
}

}  // namespace

const WaylandLibrary* OpenWaylandLibrary() {
  static const std::optional<WaylandLibrary> library = Open();  // once, thread-safe
  return library ? &*library : nullptr;
}

const WaylandLibrary& Wayland() { return *OpenWaylandLibrary(); }

}  // namespace koropon

// The generated protocol code names the seat's interface only as the type of an argument,
// which the library never reads when it sends a request: a stand-in of that name will do.
extern "C" const wl_interface koropon_wl_seat_interface = {"wl_seat", 1, 0, nullptr, 0, nullptr};
