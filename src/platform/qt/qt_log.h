#pragma once
// The Linux build's log: Qt's warnings, one category per folder of the program
// (koropon.settings, koropon.folders, koropon.clipboard, koropon.shell), so that
// QT_LOGGING_RULES can pick them.
#include <string_view>

#include "ports/log.h"

namespace koropon {

// Every line of the log port (LogFailure), as a warning of its area's category.
void QtLogSink(LogArea area, std::u16string_view line);

}  // namespace koropon
