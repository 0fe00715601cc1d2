/*
 * Turns the desktop names into an ordered list of program names without duplicates, then takes the
 * first that is installed. The table is read once for each named desktop and once more as a whole
 * for the fallbacks.
 */
#include "platform/qt/qt_settings_program.h"

#include <QStandardPaths>
#include <array>

namespace koropon {

namespace {

struct DesktopSettings {
  const char* desktop;  // as XDG_CURRENT_DESKTOP names it
  const char* program;
};

// Several desktops have renamed their program over the years; the newer name comes first.
constexpr std::array<DesktopSettings, 14> kDesktopSettings = {{
    {"KDE", "systemsettings"},
    {"KDE", "systemsettings5"},
    {"GNOME", "gnome-control-center"},
    {"XFCE", "xfce4-settings-manager"},
    {"LXQt", "lxqt-config"},
    {"X-Cinnamon", "cinnamon-settings"},
    {"Cinnamon", "cinnamon-settings"},
    {"MATE", "mate-control-center"},
    {"Budgie", "budgie-control-center"},
    {"Unity", "unity-control-center"},
    {"Pantheon", "io.elementary.switchboard"},
    {"Pantheon", "switchboard"},
    {"Deepin", "dde-control-center"},
    {"DDE", "dde-control-center"},
}};

void AddOnce(QStringList& list, const QString& program) {
  // The earliest position wins: X-Cinnamon and Cinnamon share one program, and the closing pass
  // meets the named desktops' programs again.
  if (!list.contains(program)) list.append(program);
}

}  // namespace

QStringList SettingsProgramCandidates(const QString& current_desktops) {
  QStringList candidates;
  // For "ubuntu:GNOME", ubuntu matches no row and GNOME puts gnome-control-center first; the pass
  // below then adds the others, starting with systemsettings.
  for (const QString& desktop : current_desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    for (const DesktopSettings& known : kDesktopSettings) {
      if (desktop.trimmed().compare(QLatin1String(known.desktop), Qt::CaseInsensitive) == 0) {
        AddOnce(candidates, QLatin1String(known.program));
      }
    }
  }
  // An empty or unknown desktop value still yields every program this way, in table order.
  for (const DesktopSettings& known : kDesktopSettings) {
    AddOnce(candidates, QLatin1String(known.program));
  }
  return candidates;
}

QString FindSettingsProgram(const QString& current_desktops) {
  for (const QString& program : SettingsProgramCandidates(current_desktops)) {
    const QString path = QStandardPaths::findExecutable(program);
    if (!path.isEmpty()) return path;
  }
  return {};
}

}  // namespace koropon
