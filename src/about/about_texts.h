#pragma once
// The about window's own texts, and the ones it builds from the version and the stored
// launch count.
#include <string>

namespace koropon {

inline constexpr char16_t kAboutWindowName[] = u"ばーじょん";
inline constexpr char16_t kReloadCaption[] = u"Reload";
inline constexpr char16_t kCloseCaption[] = u"とじる";
inline constexpr char16_t kFeedbackNotice[] = u"ご意見ご感想などは、メールや掲示板で♪";
inline constexpr char16_t kCreditNotice[] = u"© 2026 ころぽんナビ開発チーム";

// The names of the three controls that take the focus, in their tab order; the adapters
// give them to the native controls so that tests and accessibility tools can find them.
inline constexpr char16_t kCloseButtonName[] = u"決定";
inline constexpr char16_t kSelectorName[] = u"アドレスバー";
inline constexpr char16_t kReloadButtonName[] = u"リロード";
// The link label's name, for the builds that give the painted link an object of its own.
inline constexpr char16_t kLinkLabelName[] = u"Label4";

// "♪" + the application title + "♪".
std::u16string TitleText(const std::u16string& app_title);

// The three lines of the release text, joined by CR LF.
std::u16string ReleaseText(int major, int minor, int revision);

// The launch count shown for the stored text: its leading decimal number (blanks before it
// skipped, 0 when it does not begin with one), written without leading zeros however many
// digits it has, + "回目の起動です".
std::u16string LaunchCountText(const std::u16string& stored);

}  // namespace koropon
