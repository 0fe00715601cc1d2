#pragma once
// libwayland-client, opened at the first use of the Wayland clipboard rather than linked:
// a start on X never loads it. The generated protocol code and the clipboard's own calls
// reach the library through this table (see wayland_library_calls.h).
#include <wayland-client-core.h>

namespace koropon {

struct WaylandLibrary {
  decltype(&wl_display_connect) display_connect;
  decltype(&wl_display_disconnect) display_disconnect;
  decltype(&wl_display_get_fd) display_get_fd;
  decltype(&wl_display_get_error) display_get_error;
  decltype(&wl_display_flush) display_flush;
  decltype(&wl_display_prepare_read) display_prepare_read;
  decltype(&wl_display_cancel_read) display_cancel_read;
  decltype(&wl_display_read_events) display_read_events;
  decltype(&wl_display_dispatch_pending) display_dispatch_pending;
  decltype(&wl_proxy_marshal_flags) proxy_marshal_flags;
  decltype(&wl_proxy_add_listener) proxy_add_listener;
  decltype(&wl_proxy_destroy) proxy_destroy;
  decltype(&wl_proxy_get_version) proxy_get_version;
  decltype(&wl_proxy_set_user_data) proxy_set_user_data;
  decltype(&wl_proxy_get_user_data) proxy_get_user_data;
  const wl_interface* registry_interface;
  const wl_interface* callback_interface;
  const wl_interface* seat_interface;
};

// The library's table; nothing when libwayland-client.so.0 is not there. Opened once.
const WaylandLibrary* OpenWaylandLibrary();
// The table once opened (only after OpenWaylandLibrary() has given one).
const WaylandLibrary& Wayland();

}  // namespace koropon
