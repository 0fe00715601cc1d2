#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <chrono>
#include <thread>

#include "folders/file_uri.h"
#include "platform/qt/qt_display_check.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_x11_clipboard.h"
#include "platform/qt/wayland_data_control.h"
#include "ports/log.h"
#include "text/utf.h"

namespace koropon {

namespace {

// A copied file counts as its path; other text stands as it is.
std::u16string PathOrText(const std::string& uri_list, const std::u16string& text) {
  if (!uri_list.empty()) {
    if (std::optional<std::u16string> path = FirstLocalPathOfUriList(uri_list)) return *path;
  }
  if (std::optional<std::u16string> path = LocalPathOfFileUri(text)) return *path;
  return text;
}

std::u16string FromMimeData(const QMimeData* data) {
  if (data == nullptr) return {};
  const QByteArray list = data->data(QStringLiteral("text/uri-list"));
  return PathOrText(list.toStdString(), ToU16(data->text()));
}

// Runs `read` on a worker; meanwhile the UI thread keeps handling events (but not the
// user's input, so no command starts in the middle of this one), the clipboard owner's
// requests among them.
template <typename Read>
auto OffUiThread(Read read) {
  decltype(read()) result{};
  QEventLoop loop;
  std::thread worker([&result, &loop, &read] {
    result = read();
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);  // at once -1 when the program quits
  worker.join();
  return result;
}

void WarnNoAnswer(std::uint32_t budget_ms) {
  LogFailure(LogArea::Clipboard,
             u"the clipboard gave no answer in " + ToU16(QString::number(budget_ms)) +
                 u" ms (its owner, the compositor or the display too slow, or gone); read as "
                 u"empty");
}

}  // namespace

QtClipboard::QtClipboard(std::uint32_t budget_ms) : budget_ms_(budget_ms) {}
QtClipboard::~QtClipboard() = default;

std::u16string QtClipboard::GetText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return {};
  if (OnWaylandPlatform()) return GetWaylandText(clipboard);
  // The program's own copy, or a platform other than X: Qt's read is fast there.
  if (clipboard->ownsClipboard() || QGuiApplication::platformName() != QStringLiteral("xcb"))
    return FromMimeData(clipboard->mimeData(QClipboard::Clipboard));
  const std::uint32_t budget = budget_ms_;
  const std::optional<ClipboardOffer> offer =
      OffUiThread([budget] { return ReadX11Clipboard(nullptr, budget); });
  if (!offer) {  // no answer within the budget: read as empty
    WarnNoAnswer(budget_ms_);
    return {};
  }
  return PathOrText(offer->uri_list, FromUtf8(offer->text));
}

// Through the compositor's clipboard control, which needs no focus; where it has none
// (GNOME), through the X clipboard of Xwayland, which the compositor keeps in step with
// its own; without either, Qt's read, which sees another program's copy only with focus.
std::u16string QtClipboard::GetWaylandText(QClipboard* clipboard) {
  if (owner_ && owner_->Owns()) return PathOrText({}, FromUtf8(owner_->Text()));
  const bool x_display = !qEnvironmentVariableIsEmpty("DISPLAY");
  if (no_control_ && !x_display) return FromMimeData(clipboard->mimeData(QClipboard::Clipboard));
  struct Result {
    bool no_control = false;
    std::optional<ClipboardOffer> offer;  // nothing: no answer in time
  };
  const std::uint32_t budget = budget_ms_;
  const bool try_control = !no_control_;
  const Result result = OffUiThread([budget, try_control, x_display] {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    Result r{!try_control, std::nullopt};
    if (try_control) {
      ClipboardOffer offer;
      const WaylandRead how = ReadWaylandClipboard(budget, offer);
      if (how == WaylandRead::kRead) r.offer = std::move(offer);
      r.no_control = how == WaylandRead::kNoControl;
    }
    if (r.no_control && x_display) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      r.offer = ReadX11Clipboard(nullptr,
                                 spent < budget ? budget - static_cast<std::uint32_t>(spent) : 0);
    }
    return r;
  });
  no_control_ = result.no_control;
  if (result.no_control && !x_display)
    return FromMimeData(clipboard->mimeData(QClipboard::Clipboard));
  if (!result.offer) {
    WarnNoAnswer(budget_ms_);
    return {};
  }
  return PathOrText(result.offer->uri_list, FromUtf8(result.offer->text));
}

void QtClipboard::SetText(const std::u16string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  if (OnWaylandPlatform() && !no_control_) {
    // The owner stays for the program's life: the compositor asks it whenever a program
    // pastes. One that has lost its connection is made anew, once. A compositor that was
    // only slow to answer is asked again at the next copy.
    bool no_control = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!owner_) owner_ = WaylandClipboardOwner::Connect(budget_ms_, no_control);
      if (!owner_) break;
      if (owner_->Offer(ToUtf8(text))) return;
      owner_.reset();
    }
    no_control_ = no_control;
    LogFailure(
        LogArea::Clipboard,
        no_control
            ? std::u16string(u"the compositor offers no clipboard control; copied for programs "
                             u"with focus only")
            : u"the compositor gave no answer in " + ToU16(QString::number(budget_ms_)) +
                  u" ms; copied for programs with focus only");
  }
  clipboard->setText(ToQString(text), QClipboard::Clipboard);
}

}  // namespace koropon
