#include "tray/command_line.h"

namespace koropon {

namespace {

struct Form {
  const char16_t* text;
  TrayMenu request;
  bool windows_only;
};

constexpr Form kForms[] = {
    {u"--folders", TrayMenu::Folder, false},
    {u"--settings", TrayMenu::Settings, false},
    {u"/folders", TrayMenu::Folder, true},
    {u"/settings", TrayMenu::Settings, true},
};

char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

bool Matches(const std::u16string& arg, std::u16string_view form, bool ignore_case) {
  if (arg.size() != form.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const char16_t c = ignore_case ? AsciiLower(arg[i]) : arg[i];
    if (c != form[i]) return false;
  }
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::u16string>& args, bool windows_forms) {
  if (args.empty()) return {};
  if (args.size() > 1) return {false, std::nullopt};
  for (const Form& form : kForms) {
    if (form.windows_only && !windows_forms) continue;
    if (Matches(args.front(), form.text, windows_forms)) return {true, form.request};
  }
  return {false, std::nullopt};
}

std::u16string UsageText(bool windows_forms) {
  return windows_forms ? u"使い方: koropon-navi [/folders | /settings]"
                       : u"使い方: koropon-navi [--folders | --settings]";
}

}  // namespace koropon
