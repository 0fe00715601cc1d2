#pragma once
// The four contact entries of the about window's selector, and the rule for which link
// texts may be handed to the shell.
#include <array>
#include <cstdint>
#include <string>

#include "ports/about_view.h"

namespace koropon {

struct ContactEntry {
  std::u16string caption;  // the caption beside the selector
  std::u16string text;     // the link label's text
  std::u16string link;     // what a click hands the shell
  BannerPicture banner;
};

inline constexpr std::int16_t kContactCount = 4;
inline constexpr std::int16_t kFirstContact = 0;
inline constexpr std::int16_t kLastContact = kContactCount - 1;

// The entries by selector position; the addresses are chosen when the program is built.
const std::array<ContactEntry, kContactCount>& ContactEntries();

// Only mail and web links are handed to the shell: "mailto:", "http:" or "https:" (in any
// case) followed by at least one character, and no control character (C0, DEL, C1) anywhere.
bool IsOpenableLink(const std::u16string& link);

}  // namespace koropon
