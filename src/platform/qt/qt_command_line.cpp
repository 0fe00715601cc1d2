#include "platform/qt/qt_command_line.h"

#include <QString>
#include <cstdio>

#include "platform/qt/qt_text.h"
#include "text/utf.h"

namespace koropon {

std::vector<std::u16string> CommandArguments(int argc, char** argv) {
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(ToU16(QString::fromLocal8Bit(argv[i])));
  return args;
}

std::optional<int> RefuseCommandLine(const CommandLine& command) {
  if (!command.valid) {
    std::fprintf(stderr, "%s\n", ToUtf8(UsageText(false)).c_str());
    return kUsageExitStatus;
  }
  return std::nullopt;
}

}  // namespace koropon
