#include "platform/qt/qt_xdg.h"

#include <QDir>

namespace koropon {

namespace {

QString XdgBase(const char* variable, const QString& default_below_home) {
  const QString value = qEnvironmentVariable(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::homePath() + QLatin1Char('/') + default_below_home;
}

}  // namespace

QString XdgConfigHome() { return XdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")); }

QString XdgDataHome() { return XdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")); }

}  // namespace koropon
