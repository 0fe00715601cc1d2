/*
 * Turns the program's arguments into a CommandLine and, where no start is wanted, into the text
 * and status to end with. ParseCommandLine looks the single argument up in kForms and returns that
 * row's ready-made result; ReplyTo then decides from this result alone whether the start goes on.
 * Both must be given the same windows_forms, or the reply would describe options the parser did
 * not accept.
 */
#include "tray/command_line.h"

#include "app_version.h"
#include "text/utf.h"

namespace koropon {

namespace {

struct Form {
  const char16_t* text;
  CommandLine line;
  bool windows_only;
};

using Ask = CommandLine::Ask;

// Forms are written in lower case because Matches folds only the argument. Members a row does not
// name keep their defaults, so each row is valid and sets just one thing.
const Form kForms[] = {
    {u"--folders", {.request = TrayMenu::Folder}, false},
    {u"--settings", {.request = TrayMenu::Settings}, false},
    {u"--autostart", {.autostart = true}, false},
    {u"--help", {.ask = Ask::Help}, false},
    {u"-h", {.ask = Ask::Help}, false},
    {u"--version", {.ask = Ask::Version}, false},
    {u"/folders", {.request = TrayMenu::Folder}, true},
    {u"/settings", {.request = TrayMenu::Settings}, true},
    {u"/autostart", {.autostart = true}, true},
    {u"/help", {.ask = Ask::Help}, true},
    {u"/?", {.ask = Ask::Help}, true},
    {u"/version", {.ask = Ask::Version}, true},
};

// Changes A to Z only and uses no locale, so a switch matches the same way on every system.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Compares whole strings: "--folder" or "--folders=1" does not match "--folders".
bool Matches(const std::u16string& arg, std::u16string_view form, bool ignore_case) {
  if (arg.size() != form.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i) {
    const char16_t c = ignore_case ? AsciiLower(arg[i]) : arg[i];
    if (c != form[i]) return false;
  }
  return true;
}

// The options, one a line, in the build's own forms.
std::u16string HelpText(bool windows_forms) {
  if (windows_forms) {
    // A message box sets its text in a proportional font: no columns, one option a line.
    return u"使い方: koropon-navi [/folders | /settings | /autostart | /help | /version]\n"
           u"\n"
           u"/folders：動いているころぽんナビのフォルダメニューをマウスの位置に出します"
           u"(動いていなければ起動してから)。\n"
           u"/settings：同じく設定メニューを出します。\n"
           u"/autostart：ログオン時の起動です(スタートアップのショートカット用)。\n"
           u"/help、/?：この説明を出します。\n"
           u"/version：名前とバージョンを出します。";
  }
  return u"使い方: koropon-navi [--folders | --settings | --autostart]\n"
         u"        koropon-navi --help | --version\n"
         u"\n"
         u"ころぽんナビは通知領域にいて、よく使うフォルダをワンクリックで開きます。\n"
         u"\n"
         u"  --folders    動いているころぽんナビのフォルダメニューをマウスの位置に出します\n"
         u"               (動いていなければ起動してから)\n"
         u"  --settings   同じく設定メニューを出します\n"
         u"  --autostart  ログイン時の起動です: 遅れて来る通知領域を黙って待ちます\n"
         u"               (自動起動のエントリが使います)\n"
         u"  -h, --help   この説明を出して終わります\n"
         u"  --version    名前とバージョンを出して終わります\n"
         u"\n"
         u"くわしくは koropon-navi(1) (英語: LANG=C man koropon-navi)。";
}

}  // namespace

// With windows_forms, "/Folders" passes over the dashed rows and matches "/folders"; without it
// the slash rows are skipped and the result is invalid. Letter case is ignored for the dashed
// forms too when windows_forms is set.
CommandLine ParseCommandLine(const std::vector<std::u16string>& args, bool windows_forms) {
  if (args.empty()) return {};
  if (args.size() > 1) return {.valid = false};
  for (const Form& form : kForms) {
    if (form.windows_only && !windows_forms) continue;
    if (Matches(args.front(), form.text, windows_forms)) return form.line;
  }
  return {.valid = false};
}

// The Windows line names the slash forms only, though the dashed ones are accepted there as well.
std::u16string UsageText(bool windows_forms) {
  return windows_forms
             ? u"使い方: koropon-navi [/folders | /settings | /autostart | /help | /version]"
             : u"使い方: koropon-navi [--folders | --settings | --autostart | --help | --version]";
}

// Validity is tested first: a rejected line still has Ask::Nothing and would otherwise pass for an
// ordinary start.
std::optional<CommandReply> ReplyTo(const CommandLine& command, bool windows_forms) {
  if (!command.valid) return CommandReply{UsageText(windows_forms), kUsageExitStatus, true};
  switch (command.ask) {
    case Ask::Help:
      // Status and error keep their defaults, 0 and false, as this is an answer and not a
      // complaint.
      return CommandReply{HelpText(windows_forms)};
    case Ask::Version:
      return CommandReply{
          (windows_forms ? std::u16string(u"ころぽんナビ ") : std::u16string(u"koropon-navi ")) +
          FromUtf8(kVersionText)};
    // A menu request, an autostart and an empty command line all end here, and the caller goes on
    // starting.
    case Ask::Nothing:
      break;
  }
  return std::nullopt;
}

}  // namespace koropon
