#include "platform/qt/qt_command_line.h"

#include <QString>
#include <cstdio>

#include "platform/qt/qt_text.h"
#include "text/utf.h"

namespace koropon {

std::vector<std::u16string> CommandArguments(int argc, char** argv) {
  std::vector<std::u16string> args;
  // Starting at 1 also gives an empty list when argc is 0.
  for (int i = 1; i < argc; ++i) args.push_back(ToU16(QString::fromLocal8Bit(argv[i])));
  return args;
}

std::optional<int> RefuseCommandLine(const CommandLine& command) {
  if (const std::optional<CommandReply> reply = ReplyTo(command, false)) {
    std::FILE* out = reply->error ? stderr : stdout;
    std::fprintf(out, "%s\n", ToUtf8(reply->text).c_str());
    // An answer that cannot be delivered (a closed pipe, a full disk) is no success.
    if (std::fflush(out) != 0 && !reply->error) return 1;
    return reply->status;
  }
  return std::nullopt;
}

}  // namespace koropon
