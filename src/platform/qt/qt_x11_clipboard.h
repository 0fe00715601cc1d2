#pragma once
// The X clipboard read on a connection of its own, with a time limit: Qt's own read waits
// up to five seconds for each of several requests to an owner that never answers.
#include <cstdint>
#include <optional>
#include <string>

namespace koropon {

struct ClipboardOffer {
  std::string uri_list;  // text/uri-list, as offered
  std::string text;      // UTF-8 text (UTF8_STRING, text/plain;charset=utf-8, or STRING)
};

// What the CLIPBOARD selection's owner of `display` (nullptr: $DISPLAY) offers, read within
// `budget_ms` in all. Nothing when the display cannot be reached or the owner does not
// answer in time; an empty offer when the clipboard has no owner or no text. Blocks the
// calling thread (a worker) up to the budget; never Qt's own connection.
std::optional<ClipboardOffer> ReadX11Clipboard(const char* display, std::uint32_t budget_ms);

}  // namespace koropon
