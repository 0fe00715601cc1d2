#pragma once
// Included after wayland-client-core.h and before the generated protocol headers: their
// calls into libwayland-client go through the table of the library opened at run time.
#include "platform/qt/wayland_library.h"

#define wl_proxy_marshal_flags ::koropon::Wayland().proxy_marshal_flags
#define wl_proxy_add_listener ::koropon::Wayland().proxy_add_listener
#define wl_proxy_destroy ::koropon::Wayland().proxy_destroy
#define wl_proxy_get_version ::koropon::Wayland().proxy_get_version
#define wl_proxy_set_user_data ::koropon::Wayland().proxy_set_user_data
#define wl_proxy_get_user_data ::koropon::Wayland().proxy_get_user_data
