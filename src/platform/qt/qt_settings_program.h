#pragma once
// Finding the desktop's settings program, the nearest thing a freedesktop desktop has to a
// Control Panel.
#include <QString>
#include <QStringList>

namespace koropon {

// The program names to try for `current_desktops` (the value of XDG_CURRENT_DESKTOP: desktop
// names separated by colons, most specific first): the named desktops' own programs first,
// in that order, then every other known one.
QStringList SettingsProgramCandidates(const QString& current_desktops);

// The full path of the first candidate found on PATH; empty when none is installed.
QString FindSettingsProgram(const QString& current_desktops);

}  // namespace koropon
