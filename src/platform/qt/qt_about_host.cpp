/*
 * Both calls are stateless: ShowAbout changes nothing that AboutOpen could report.
 */
#include "platform/qt/qt_about_host.h"

namespace koropon {

void QtAboutHost::ShowAbout() {}

bool QtAboutHost::AboutOpen() const { return false; }

}  // namespace koropon
