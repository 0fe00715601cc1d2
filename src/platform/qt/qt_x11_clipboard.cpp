/*
 * Asks the clipboard's owner over a short-lived XCB connection for its list of targets, then for a
 * URI list and for text in the best form it lists. ReadX11Clipboard fixes one deadline and drives
 * a Reader, whose Setup must succeed first: it makes the window and atoms the other calls use.
 * Convert sends one request, waits for the answer through NextEvent and leaves the value to
 * ReadProperty, whole or in pieces. Along this path nullopt means no answer and ends the read,
 * while an empty string means a refusal or an oversized value and lets it go on.
 */
#include "platform/qt/qt_x11_clipboard.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace koropon {

namespace {

using Clock = std::chrono::steady_clock;
// More than any path; a larger offer is read as no text rather than held in memory.
constexpr std::size_t kMaxBytes = 16u << 20;

// XCB hands out replies and events as malloc'd blocks that the caller owns, so they are released
// with free, not delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Reader {
 public:
  Reader(xcb_connection_t* c, Clock::time_point deadline) : c_(c), deadline_(deadline) {}

  bool Setup() {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (screen == nullptr) return false;
    window_ = xcb_generate_id(c_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Never mapped: it only receives the owner's answers as its property.
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    // Same order as `atoms` below: the reply for names[i] is stored through atoms[i], so a name
    // added to one list needs its field at the same place in the other.
    const char* names[] = {
        "CLIPBOARD", "TARGETS",          "text/uri-list", "UTF8_STRING", "text/plain;charset=utf-8",
        "INCR",      "KOROPON_CLIPBOARD"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    // All requests go out before the first reply is awaited, so the seven names cost about one
    // round trip instead of seven.
    for (std::size_t i = 0; i < std::size(names); ++i)
      cookies[i] =
          xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t* atoms[] = {&clipboard_,  &targets_, &uri_list_, &utf8_,
                           &plain_utf8_, &incr_,    &property_};
    for (std::size_t i = 0; i < std::size(names); ++i) {
      Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookies[i], nullptr),
                                           &std::free);
      if (!reply) return false;
      *atoms[i] = reply->atom;
    }
    return true;
  }

  bool HasOwner() {
    Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr),
        &std::free);
    return reply && reply->owner != XCB_NONE;
  }

  // The owner's answer for `target`: nothing when it does not answer in time, an empty
  // text when it refuses.
  std::optional<std::string> Convert(xcb_atom_t target) {
    // The owner writes its answer into property_ on window_ and then sends a SelectionNotify.
    // Without the flush the request could stay in XCB's buffer while NextEvent waits for an answer
    // to it.
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    for (;;) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(NextEvent(), &std::free);
      if (!event) return std::nullopt;
      // The top bit marks an event sent by another client, as a SelectionNotify from the owner is:
      // 31 arrives as 159, and 159 & 0x7f is 31 again. Property events skipped here include the
      // one for the owner's first write, so ReadProperty does not take that one for a later piece.
      if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) continue;
      const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
      if (notify->target != target) continue;
      if (notify->property == XCB_NONE) return std::string();
      return ReadProperty();
    }
  }

  // The TARGETS value is an array of 4-byte atoms. Copying avoids reading them from a string that
  // may not be aligned for them; a cut-off last atom is dropped (10 bytes give 2 atoms), and an
  // empty answer gives an empty list.
  std::vector<xcb_atom_t> Targets(const std::string& bytes) {
    std::vector<xcb_atom_t> atoms(bytes.size() / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), bytes.data(), atoms.size() * sizeof(xcb_atom_t));
    return atoms;
  }

  xcb_atom_t uri_list_ = 0, utf8_ = 0, plain_utf8_ = 0, targets_ = 0;

 private:
  xcb_generic_event_t* NextEvent() {
    for (;;) {
      // The queue comes before the socket: waiting for a reply may already have read events into
      // it, and poll would not report those. The caller frees the event.
      if (xcb_generic_event_t* event = xcb_poll_for_event(c_)) return event;
      if (xcb_connection_has_error(c_)) return nullptr;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
      // The cast cuts off fractions, so with less than a millisecond left the wait is over.
      if (left.count() <= 0) return nullptr;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      // The result is not needed: after data, a timeout or a signal the loop looks at the queue,
      // the connection and the clock again.
      poll(&fd, 1, static_cast<int>(left.count()));
    }
  }

  // The property's value, taken off the window (which tells an INCR owner to go on).
  Reply<xcb_get_property_reply_t> TakeProperty() {
    // The 1 asks the server to delete the property once it is read to its end. The length counts
    // 4-byte units, hence kMaxBytes / 4: 4194304 units are 16 MiB.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c_,
                               xcb_get_property(c_, 1, window_, property_,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxBytes / 4),
                               nullptr),
        &std::free);
    xcb_flush(c_);
    return reply;
  }

  // Reads the answer; follows the INCR protocol for large offers.
  std::optional<std::string> ReadProperty() {
    const Reply<xcb_get_property_reply_t> reply = TakeProperty();
    if (!reply) return std::nullopt;
    if (reply->bytes_after != 0) return std::string();  // too large to keep
    // Any type but INCR means the property held the whole value. With INCR its content is only an
    // announcement, and deleting it, as TakeProperty just did, asks the owner for the first piece.
    if (reply->type != incr_) return Bytes(reply.get());
    std::string data;
    for (;;) {
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(NextEvent(), &std::free);
      if (!event) return std::nullopt;
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event.get());
      // Deleting the property raises an event too, with another state; only a new value means that
      // a piece is ready to take.
      if (change->atom != property_ || change->state != XCB_PROPERTY_NEW_VALUE) continue;
      const Reply<xcb_get_property_reply_t> chunk = TakeProperty();
      if (!chunk) return std::nullopt;
      const std::string bytes = Bytes(chunk.get());
      // An owner ends an INCR transfer with a piece of length zero, so an empty piece is the
      // normal end and not an error.
      if (bytes.empty()) return data;  // the end of the transfer
      data += bytes;
      if (data.size() > kMaxBytes) return std::string();
    }
  }

  static std::string Bytes(xcb_get_property_reply_t* reply) {
    // The length is in bytes whatever the property's format; a property that does not exist gives
    // 0 and so an empty string.
    const int length = xcb_get_property_value_length(reply);
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                       length > 0 ? static_cast<std::size_t>(length) : 0);
  }

  xcb_connection_t* c_;
  Clock::time_point deadline_;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = 0, incr_ = 0, property_ = 0;
};

bool Offers(const std::vector<xcb_atom_t>& atoms, xcb_atom_t atom) {
  for (const xcb_atom_t a : atoms)
    if (a == atom) return true;
  return false;
}

// STRING is Latin-1 by the X conventions, where each byte is one code point. Those below 0x80 stay
// as they are, the others become two bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Latin1ToUtf8(const std::string& bytes) {
  std::string out;
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below as
    // ASCII.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::optional<ClipboardOffer> ReadX11Clipboard(const char* display, std::uint32_t budget_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budget_ms);
  // xcb_connect returns a connection object even when it fails, which is why the error is asked
  // for separately and the object is disconnected in either case. Disconnecting also removes the
  // Reader's window.
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(display, nullptr),
                                                                 &xcb_disconnect);
  if (xcb_connection_has_error(c.get())) return std::nullopt;
  Reader reader(c.get(), deadline);
  if (!reader.Setup()) return std::nullopt;
  ClipboardOffer offer;
  if (!reader.HasOwner()) return offer;
  const std::optional<std::string> targets = reader.Convert(reader.targets_);
  if (!targets) return std::nullopt;
  std::vector<xcb_atom_t> atoms = reader.Targets(*targets);
  // An owner that lists no targets may still give text when asked for it.
  if (atoms.empty()) atoms = {reader.utf8_, XCB_ATOM_STRING};
  // The URI list and the text are both read when both are offered. If the text then gets no
  // answer, the list already read is given up with it.
  if (Offers(atoms, reader.uri_list_)) {
    std::optional<std::string> list = reader.Convert(reader.uri_list_);
    if (!list) return std::nullopt;
    offer.uri_list = std::move(*list);
  }
  // Best form first, and the first one listed settles it, even when its answer is empty. STRING
  // comes last because Latin-1 can hold the fewest characters.
  for (const xcb_atom_t target : {reader.utf8_, reader.plain_utf8_, xcb_atom_t{XCB_ATOM_STRING}}) {
    if (!Offers(atoms, target)) continue;
    std::optional<std::string> text = reader.Convert(target);
    if (!text) return std::nullopt;
    offer.text = target == XCB_ATOM_STRING ? Latin1ToUtf8(*text) : std::move(*text);
    break;
  }
  return offer;
}

}  // namespace koropon
