#pragma once
// The tray's two images and the program's window icon, made from the build's own pictures:
// pixels compiled in up to 32 px, PNG files (:/icons/tray-<image>-<size>.png) above. An icon
// makes a size only when something asks for a picture of it: the tray paints one size, a
// window's title bar another, and a start that made all eight would spend its time on
// pictures no one shows.
#include <QIcon>

#include "ports/tray_icon.h"

namespace koropon {

// The image in every size the build carries, so the tray host can pick its own.
QIcon TrayImageIcon(TrayImage image);
// The normal image in the sizes windows show (title bars, task switchers): the program's
// window icon.
QIcon ProgramWindowIcon();

// Makes ProgramWindowIcon the icon of every window from the moment the first window that
// shows it opens (a message box, the folder picker, the about window), not at start:
// every window, the tray's own embedded one too, converts and sends its icon's pictures to
// the X server when it is made, and at start that would come before the tray icon is
// painted. Call once, after the QApplication is made.
void SetWindowIconAtFirstWindow();

}  // namespace koropon
