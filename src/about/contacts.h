#pragma once
// The four contact entries of the about window's selector, and the rule for which link
// texts may be handed to the shell.
#include <array>
#include <cstdint>
#include <string>

namespace koropon {

// The pictures of the banner: the two stores and the visible banner's own design picture.
enum class BannerPicture : std::int16_t {
  Site = 0,        // store index 0: the site banner
  Music = 1,       // store index 1: the music-board banner
  SiteSecond = 2,  // the visible banner's design picture, a second version of the site banner
};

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
