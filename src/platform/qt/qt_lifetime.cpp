/*
 * Turns the quit request into QCoreApplication's static quit, keeping no state.
 */
#include "platform/qt/qt_lifetime.h"

#include <QCoreApplication>

namespace koropon {

void QtLifetime::Quit() { QCoreApplication::quit(); }

}  // namespace koropon
