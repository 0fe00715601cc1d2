/*
 * Reads and owns the Wayland clipboard through a data-control protocol, on connections of its own.
 * Connection finds the seat and the manager; Reader and OwnerImpl are templates over the two
 * protocol families, and Ext() decides which is used. ReadWaylandClipboard makes a Connection and
 * a Reader for one read under one deadline. A WaylandClipboardOwner keeps its Connection open and
 * serves other programs from Dispatch, run by a socket notifier or by Owns. Requests are only
 * queued until a flush, and the listeners run only while events are dispatched.
 */
#include "platform/qt/wayland_data_control.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client-core.h>

#include <QSocketNotifier>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/qt/wayland_library_calls.h"
// After the table's calls:
#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

// Declared outside the namespace so that they are the same types the protocol headers name; inside
// koropon they would be new, unrelated ones.
struct wl_registry;
struct wl_callback;
struct wl_seat;

namespace koropon {

namespace {

using Clock = std::chrono::steady_clock;
// More than any path; a larger offer is read as no text rather than held in memory.
constexpr std::size_t kMaxBytes = 16u << 20;
// The text types offered when the program copies, and asked for, best first, when it reads.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain",
                                      "TEXT", "STRING"};
constexpr const char* kUriList = "text/uri-list";

// Rounded up, so that a wait that gives up has really reached the deadline.
int MsLeft(Clock::time_point deadline) {
  // With 0.3 ms left this is 1. A passed deadline gives 0, with which poll only looks; a negative
  // count would make it wait without limit.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The two protocol families have the same messages under different names.
#define KOROPON_DATA_CONTROL_FAMILY(Name, p)                                                       \
  struct Name {                                                                                    \
    using Manager = p##_manager_v1;                                                                \
    using Device = p##_device_v1;                                                                  \
    using Source = p##_source_v1;                                                                  \
    using Offer = p##_offer_v1;                                                                    \
    using DeviceListener = p##_device_v1_listener;                                                 \
    using SourceListener = p##_source_v1_listener;                                                 \
    using OfferListener = p##_offer_v1_listener;                                                   \
    static const wl_interface* Interface() { return &p##_manager_v1_interface; }                   \
    static Device* GetDevice(Manager* m, wl_seat* s) {                                             \
      return p##_manager_v1_get_data_device(m, s);                                                 \
    }                                                                                              \
    static Source* CreateSource(Manager* m) { return p##_manager_v1_create_data_source(m); }       \
    static void Destroy(Manager* m) { p##_manager_v1_destroy(m); }                                 \
    static void Destroy(Device* d) { p##_device_v1_destroy(d); }                                   \
    static void Destroy(Source* s) { p##_source_v1_destroy(s); }                                   \
    static void Destroy(Offer* o) { p##_offer_v1_destroy(o); }                                     \
    static void Listen(Device* d, const DeviceListener* l, void* data) {                           \
      p##_device_v1_add_listener(d, l, data);                                                      \
    }                                                                                              \
    static void Listen(Source* s, const SourceListener* l, void* data) {                           \
      p##_source_v1_add_listener(s, l, data);                                                      \
    }                                                                                              \
    static void Listen(Offer* o, const OfferListener* l, void* data) {                             \
      p##_offer_v1_add_listener(o, l, data);                                                       \
    }                                                                                              \
    static void SetSelection(Device* d, Source* s) { p##_device_v1_set_selection(d, s); }          \
    static void Add(Source* s, const char* type) { p##_source_v1_offer(s, type); }                 \
    static void Receive(Offer* o, const char* type, int fd) { p##_offer_v1_receive(o, type, fd); } \
  };
// With ext_data_control, p##_manager_v1 becomes ext_data_control_manager_v1. Each struct maps one
// family to common names, so Reader and OwnerImpl are written once and take it as F.
KOROPON_DATA_CONTROL_FAMILY(ExtFamily, ext_data_control)
KOROPON_DATA_CONTROL_FAMILY(WlrFamily, zwlr_data_control)
#undef KOROPON_DATA_CONTROL_FAMILY

// The few messages of the core protocol the clipboard needs, by their numbers in it.

wl_registry* GetRegistry(wl_display* display) {  // wl_display.get_registry
  // A wl_display can be used as a proxy, as the library's own generated calls do. In the call
  // below 1 is the request's number, and the last nullptr holds the place of the new object's id,
  // which the library fills in.
  auto* proxy = reinterpret_cast<wl_proxy*>(display);
  return reinterpret_cast<wl_registry*>(Wayland().proxy_marshal_flags(
      proxy, 1, Wayland().registry_interface, Wayland().proxy_get_version(proxy), 0, nullptr));
}

wl_callback* Sync(wl_display* display) {  // wl_display.sync
  auto* proxy = reinterpret_cast<wl_proxy*>(display);
  return reinterpret_cast<wl_callback*>(Wayland().proxy_marshal_flags(
      proxy, 0, Wayland().callback_interface, Wayland().proxy_get_version(proxy), 0, nullptr));
}

// `name` is the number the registry announced the global under. The version goes in twice, for the
// local proxy and in the message to the compositor, and the two must agree.
void* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface) {
  // wl_registry.bind, at version 1
  return Wayland().proxy_marshal_flags(reinterpret_cast<wl_proxy*>(registry), 0, interface, 1, 0,
                                       name, interface->name, 1u, nullptr);
}

// Frees only the program's side and sends nothing: the registry, the callback and a version 1 seat
// have no destroy request. The families' own objects do, and go through F::Destroy.
void Destroy(void* proxy) { Wayland().proxy_destroy(static_cast<wl_proxy*>(proxy)); }

// The library reads the listener as an array of function pointers, one for each event in the
// protocol's order, and keeps the pointer. So members of a listener struct must not be reordered,
// and the listeners are static.
void Listen(void* proxy, const void* listener, void* data) {
  Wayland().proxy_add_listener(static_cast<wl_proxy*>(proxy),
                               reinterpret_cast<void (**)(void)>(const_cast<void*>(listener)),
                               data);
}

struct RegistryListener {
  void (*global)(void* data, wl_registry*, std::uint32_t name, const char* interface,
                 std::uint32_t version);
  void (*global_remove)(void* data, wl_registry*, std::uint32_t name);
};

struct CallbackListener {
  void (*done)(void* data, wl_callback*, std::uint32_t);
};

// A connection of its own with the seat and the clipboard-control manager the compositor
// announces; the ext family is taken where both are.
class Connection {
 public:
  // The proxies belong to the display's connection, so they go before it is closed. Readers and
  // owners must likewise have destroyed theirs by then.
  ~Connection() {
    if (seat_ != nullptr) Destroy(seat_);
    if (registry_ != nullptr) Destroy(registry_);
    if (display_ != nullptr) Wayland().display_disconnect(display_);
  }

  // kRead once the compositor has told its globals and has clipboard control; kNoControl
  // only when it has told them all and none is the control (or there is no display to ask);
  // kNoAnswer when it did not tell them within the deadline, which says nothing about it.
  WaylandRead Open(Clock::time_point deadline) {
    // Gives the listener `this`, so a Connection must stay at its address from here on.
    if (OpenWaylandLibrary() == nullptr) return WaylandRead::kNoControl;
    display_ = Wayland().display_connect(nullptr);
    if (display_ == nullptr) return WaylandRead::kNoControl;
    registry_ = GetRegistry(display_);
    static const RegistryListener listener = {
        [](void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t) {
          // The first seat announced is kept. Registry names serve as flags as well: 0 stands for
          // a global that was not announced.
          auto* self = static_cast<Connection*>(data);
          if (std::strcmp(interface, "wl_seat") == 0 && self->seat_name_ == 0)
            self->seat_name_ = name;
          else if (std::strcmp(interface, ExtFamily::Interface()->name) == 0)
            self->ext_name_ = name;
          else if (std::strcmp(interface, WlrFamily::Interface()->name) == 0)
            self->wlr_name_ = name;
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    Listen(registry_, &listener, this);
    // The compositor announces its globals before it answers the sync sent after the registry
    // request. Once the round trip is through, a name still 0 really means absent, and kNoControl
    // can be told from kNoAnswer.
    if (!Roundtrip(deadline)) return WaylandRead::kNoAnswer;
    if (seat_name_ == 0 || (ext_name_ == 0 && wlr_name_ == 0)) return WaylandRead::kNoControl;
    seat_ = static_cast<wl_seat*>(Bind(registry_, seat_name_, Wayland().seat_interface));
    return WaylandRead::kRead;
  }

  bool Ext() const { return ext_name_ != 0; }

  // F must be the family Ext() tells: the name is chosen by Ext() but the interface by F, and a
  // mismatch would bind the wrong global.
  template <class F>
  typename F::Manager* BindManager() {
    return static_cast<typename F::Manager*>(
        Bind(registry_, Ext() ? ext_name_ : wlr_name_, F::Interface()));
  }

  // Sends what is queued and handles the events up to the compositor's answer to a sync.
  bool Roundtrip(Clock::time_point deadline) {
    // The callback writes into this local variable. It is destroyed below even after a timeout, so
    // that a late answer cannot write to a stack frame that is gone.
    bool done = false;
    wl_callback* callback = Sync(display_);
    static const CallbackListener listener = {
        [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
    Listen(callback, &listener, &done);
    const bool ok = DispatchUntil(done, deadline);
    Destroy(callback);
    return ok;
  }

  // EAGAIN means the socket is full for now. The rest stays queued in the library for a later
  // flush, so it does not count as a failure.
  bool Flush() { return Wayland().display_flush(display_) >= 0 || errno == EAGAIN; }
  wl_display* display() const { return display_; }
  wl_seat* seat() const { return seat_; }

 private:
  bool DispatchUntil(const bool& done, Clock::time_point deadline) {
    // `done` is set by a listener during one of the dispatch calls below, so it is tested again
    // after each of them.
    while (!done) {
      // Fails while events read earlier still wait in the queue. They must be dispatched first, as
      // one of them may be the awaited answer and poll would then wait for nothing.
      if (Wayland().display_prepare_read(display_) != 0) {
        if (Wayland().display_dispatch_pending(display_) < 0) return false;
        continue;
      }
      // The compositor can only answer what it has received, so the requests go out before the
      // wait. Once prepare_read has succeeded, each way out must either read or cancel.
      if (!Flush()) {
        Wayland().display_cancel_read(display_);
        return false;
      }
      pollfd fd{Wayland().display_get_fd(display_), POLLIN, 0};
      const int ready = poll(&fd, 1, MsLeft(deadline));
      // 0 is the deadline and ends the wait; a signal only starts the round again, with the time
      // left counted anew.
      if (ready <= 0) {
        Wayland().display_cancel_read(display_);
        if (ready < 0 && errno == EINTR) continue;
        return false;
      }
      if (Wayland().display_read_events(display_) < 0 ||
          Wayland().display_dispatch_pending(display_) < 0)
        return false;
    }
    return true;
  }

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seat_name_ = 0, ext_name_ = 0, wlr_name_ = 0;
};

// Reads a pipe to its end within the deadline; nothing when the writer is too slow.
std::optional<std::string> ReadToEnd(int fd, Clock::time_point deadline) {
  std::string data;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // A writer that closes its end wakes poll too; read then gives 0, the end of the data.
    const int ready = poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
    // Too much gives an empty text, not nullopt, so the caller treats it as an answer without
    // content.
    if (data.size() > kMaxBytes) return std::string();
  }
}

// One read of the clipboard for one family. It borrows the Connection, which must outlive it, and
// the device's listener holds its address, so it must not move.
template <class F>
class Reader {
 public:
  Reader(Connection& c, Clock::time_point deadline) : c_(c), deadline_(deadline) {}

  ~Reader() {
    for (Offered& o : offers_) F::Destroy(o.offer);
    if (device_ != nullptr) F::Destroy(device_);
    if (manager_ != nullptr) F::Destroy(manager_);
  }

  WaylandRead Read(ClipboardOffer& out) {
    // Both requests are only queued here; the round trip below sends them and dispatches the
    // events that fill offers_ and selection_.
    manager_ = c_.BindManager<F>();
    device_ = F::GetDevice(manager_, c_.seat());
    static const typename F::DeviceListener listener = {
        [](void* data, typename F::Device*, typename F::Offer* offer) {
          // The new offer gets its listener at once, while its own event is handled, because the
          // events with its types come right after and would otherwise find none.
          auto* self = static_cast<Reader*>(data);
          self->offers_.push_back({offer, {}});
          self->Watch(offer);
        },
        [](void* data, typename F::Device*, typename F::Offer* offer) {
          static_cast<Reader*>(data)->selection_ = offer;
        },
        [](void*, typename F::Device*) {}};
    F::Listen(device_, &listener, this);
    // The device tells the current selection at once, after its offer's types.
    if (!c_.Roundtrip(deadline_)) return WaylandRead::kNoAnswer;
    // Cleared only after the compositor has answered; before that the caller's value is untouched.
    // Later failures can leave the URI list filled in, so `out` counts only with kRead.
    out = {};
    // This pointer into offers_ stays good through the calls below: Receive flushes and reads a
    // pipe but dispatches no events, so nothing is added to the vector meanwhile.
    const Offered* selected = nullptr;
    for (const Offered& o : offers_)
      if (o.offer == selection_) selected = &o;
    // An empty clipboard is announced as a null selection, which matches no offer. That is a
    // successful read with nothing in it.
    if (selected == nullptr) return WaylandRead::kRead;
    if (Has(*selected, kUriList)) {
      std::optional<std::string> list = Receive(selected->offer, kUriList);
      if (!list) return WaylandRead::kNoAnswer;
      out.uri_list = std::move(*list);
    }
    // The first type in the table's order that the offer lists is taken. An offer of STRING and
    // UTF8_STRING is read as UTF8_STRING, whichever the owner named first.
    for (const char* type : kTextTypes) {
      if (!Has(*selected, type)) continue;
      std::optional<std::string> text = Receive(selected->offer, type);
      if (!text) return WaylandRead::kNoAnswer;
      out.text = std::move(*text);
      break;
    }
    return WaylandRead::kRead;
  }

 private:
  struct Offered {
    typename F::Offer* offer;
    std::vector<std::string> types;
  };

  // The types of each offer come as events on the offer, before the selection names it.
  void Watch(typename F::Offer* offer) {
    static const typename F::OfferListener listener = {
        [](void* data, typename F::Offer* o, const char* type) {
          // The entry is looked up by its offer each time, as a pointer kept from earlier would
          // dangle when offers_ grows.
          auto* self = static_cast<Reader*>(data);
          for (Offered& each : self->offers_)
            if (each.offer == o) each.types.emplace_back(type);
        }};
    F::Listen(offer, &listener, this);
  }

  static bool Has(const Offered& o, const char* type) {
    for (const std::string& t : o.types)
      if (t == type) return true;
    return false;
  }

  // The owner writes the data straight into a pipe whose write end is passed along with the
  // request. Nothing comes back when the pipe cannot be made, the request cannot be sent or the
  // owner is too slow.
  std::optional<std::string> Receive(typename F::Offer* offer, const char* type) {
    int fds[2];
    // Close-on-exec keeps a process started meanwhile from inheriting the write end and holding
    // the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    F::Receive(offer, type, fds[1]);  // the request carries a copy of the write end
    const bool sent = c_.Flush();
    // The program's own write end has to go before reading: while it is open the pipe has no end,
    // and ReadToEnd would run into the deadline even after the owner had finished.
    close(fds[1]);
    std::optional<std::string> data = sent ? ReadToEnd(fds[0], deadline_) : std::nullopt;
    close(fds[0]);
    return data;
  }

 private:
  Connection& c_;
  Clock::time_point deadline_;
  typename F::Manager* manager_ = nullptr;
  typename F::Device* device_ = nullptr;
  typename F::Offer* selection_ = nullptr;
  std::vector<Offered> offers_;
};

// Writes the text to a reader's pipe without waiting: a path fits in the pipe at once, and
// a reader that reads nothing must not stop the tray.
void WriteWithoutWaiting(int fd, const std::string& text) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  // A write may take only part of the text, so it goes on from `done`. When the pipe is full or
  // the write fails, the rest is dropped.
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // The descriptor came with the request and is this program's to close; closing it is also what
  // tells the reader that the text is over.
  close(fd);
}

}  // namespace

// What WaylandClipboardOwner needs from either family, free of template types. Offer keeps the
// pointer it is given, so the string must live as long as the offer can be asked for.
class WaylandClipboardOwner::Impl {
 public:
  virtual ~Impl() = default;
  virtual bool Offer(const std::string* text) = 0;
  virtual bool Owns() const = 0;
  virtual wl_display* Display() const = 0;
};

namespace {

template <class F>
class OwnerImpl final : public WaylandClipboardOwner::Impl {
 public:
  // Takes over the Connection and keeps it open as long as the object lives. The requests made
  // here are only queued and go out with the next flush, in Offer or Dispatch.
  explicit OwnerImpl(std::unique_ptr<Connection> c) : c_(std::move(c)) {
    manager_ = c_->BindManager<F>();
    device_ = F::GetDevice(manager_, c_->seat());
    static const typename F::DeviceListener listener = {
        // Every copy, the program's own too, comes as an offer; only the latest is kept.
        [](void*, typename F::Device*, typename F::Offer*) {},
        [](void* data, typename F::Device*, typename F::Offer* offer) {
          // `offer` is null when the clipboard becomes empty; the one before is destroyed in
          // either case.
          auto* self = static_cast<OwnerImpl*>(data);
          if (self->offer_ != nullptr) F::Destroy(self->offer_);
          self->offer_ = offer;
        },
        [](void* data, typename F::Device* device) {  // the seat went away
          auto* self = static_cast<OwnerImpl*>(data);
          // Setting device_ to null makes later Offer calls fail and keeps the destructor from
          // destroying it twice; dropping the source makes Owns false.
          F::Destroy(device);
          self->device_ = nullptr;
          self->DropSource();
        }};
    F::Listen(device_, &listener, this);
  }

  // c_ is a member and so disconnects after this body. The final flush sends the destroy requests
  // while the connection still exists.
  ~OwnerImpl() override {
    DropSource();
    if (offer_ != nullptr) F::Destroy(offer_);
    if (device_ != nullptr) F::Destroy(device_);
    F::Destroy(manager_);
    Wayland().display_flush(c_->display());
  }

  bool Offer(const std::string* text) override {
    if (device_ == nullptr) return false;
    // A source can be made the selection only once, so every copy gets a new one. With the old one
    // destroyed, a late cancel event meant for it is discarded and cannot drop the new source.
    DropSource();
    text_ = text;
    source_ = F::CreateSource(manager_);
    static const typename F::SourceListener listener = {
        [](void* data, typename F::Source*, const char*, int fd) {
          WriteWithoutWaiting(fd, *static_cast<OwnerImpl*>(data)->text_);
        },
        [](void* data, typename F::Source*) {  // another program copied
          static_cast<OwnerImpl*>(data)->DropSource();
        }};
    F::Listen(source_, &listener, this);
    // The types must all be named before the source becomes the selection; the protocol forbids
    // adding them later.
    for (const char* type : kTextTypes) F::Add(source_, type);
    F::SetSelection(device_, source_);
    // True says that the requests were sent or are queued, not that the compositor has accepted
    // them.
    return c_->Flush();
  }

  bool Owns() const override { return source_ != nullptr; }
  wl_display* Display() const override { return c_->display(); }

 private:
  void DropSource() {
    if (source_ != nullptr) F::Destroy(source_);
    source_ = nullptr;
  }

  std::unique_ptr<Connection> c_;
  typename F::Manager* manager_ = nullptr;
  typename F::Device* device_ = nullptr;
  typename F::Source* source_ = nullptr;
  typename F::Offer* offer_ = nullptr;
  // Points at the string of the owning WaylandClipboardOwner, read anew for each request to paste.
  const std::string* text_ = nullptr;
};

}  // namespace

WaylandRead ReadWaylandClipboard(std::uint32_t budget_ms, ClipboardOffer& offer) {
  // One deadline for everything: connecting, the selection's round trip and each pipe read use up
  // the same budget.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budget_ms);
  Connection c;
  if (const WaylandRead opened = c.Open(deadline); opened != WaylandRead::kRead) return opened;
  // The Reader is a temporary, gone at the end of this statement and so before `c`, whose
  // connection its destructor still uses.
  if (c.Ext()) return Reader<ExtFamily>(c, deadline).Read(offer);
  return Reader<WlrFamily>(c, deadline).Read(offer);
}

std::unique_ptr<WaylandClipboardOwner> WaylandClipboardOwner::Connect(std::uint32_t budget_ms,
                                                                      bool& no_control) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budget_ms);
  // On the heap because the registry's listener holds its address: handing the pointer on to
  // OwnerImpl leaves the object where it is.
  auto c = std::make_unique<Connection>();
  const WaylandRead opened = c->Open(deadline);
  // Set on every path, so that a null result can be told apart: true when there is no clipboard
  // control to be had, false when the compositor did not answer in time.
  no_control = opened == WaylandRead::kNoControl;
  if (opened != WaylandRead::kRead) return nullptr;
  std::unique_ptr<Impl> impl;
  if (c->Ext())
    impl = std::make_unique<OwnerImpl<ExtFamily>>(std::move(c));
  else
    impl = std::make_unique<OwnerImpl<WlrFamily>>(std::move(c));
  return std::unique_ptr<WaylandClipboardOwner>(new WaylandClipboardOwner(std::move(impl)));
}

// The notifier asks impl_, not `impl`, which has been moved from by then. Members are made in the
// order of their declaration, so impl_ has to stay declared before notifier_; the notifier then
// also goes first, while its descriptor is still open.
WaylandClipboardOwner::WaylandClipboardOwner(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl)),
      notifier_(std::make_unique<QSocketNotifier>(Wayland().display_get_fd(impl_->Display()),
                                                  QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
}

// Defined here, where Impl is a complete type, as deleting it through the unique_ptr requires.
WaylandClipboardOwner::~WaylandClipboardOwner() = default;

// The text is stored first because the implementation keeps only a pointer to it. A connection
// already in error gives false without trying.
bool WaylandClipboardOwner::Offer(std::string utf8) {
  text_ = std::move(utf8);
  return Wayland().display_get_error(impl_->Display()) == 0 && impl_->Offer(&text_);
}

// Another program's copy may have arrived without the event loop having come to it yet. Looking
// with a timeout of 0 and dispatching first keeps the answer from being out of date, and does not
// wait.
bool WaylandClipboardOwner::Owns() {
  pollfd fd{Wayland().display_get_fd(impl_->Display()), POLLIN, 0};
  if (notifier_->isEnabled() && poll(&fd, 1, 0) > 0) Dispatch();
  return Wayland().display_get_error(impl_->Display()) == 0 && impl_->Owns();
}

// The compositor's requests (a reader's pipe, another program's copy), as they come.
void WaylandClipboardOwner::Dispatch() {
  wl_display* display = impl_->Display();
  // A nonzero prepare_read means events are already queued, and reading is skipped: read_events
  // may only follow a prepare_read that succeeded. Either way the queue is dispatched next.
  const bool read =
      Wayland().display_prepare_read(display) != 0 || Wayland().display_read_events(display) >= 0;
  if (!read || Wayland().display_dispatch_pending(display) < 0) {
    // A closed socket stays readable, so an enabled notifier would fire without end.
    notifier_->setEnabled(false);  // the compositor went away: Owns() tells so from now on
    return;
  }
  // Handlers only queue their requests, such as the destruction of a replaced offer; this sends
  // them.
  Wayland().display_flush(display);
}

}  // namespace koropon
