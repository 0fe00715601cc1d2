/* Resource ids of the Windows build, shared by the .rc file and the C++ code. */
#pragma once

/* The first icon is the program's icon in Explorer. */
#define KOROPON_ICON_TRAY_NORMAL 1
#define KOROPON_ICON_TRAY_BUSY 2

#define KOROPON_BITMAP_BANNER_MUSIC 101
#define KOROPON_BITMAP_BANNER_SITE 102
#define KOROPON_BITMAP_BANNER_SITE2 103

#define KOROPON_CURSOR_LINK 201
