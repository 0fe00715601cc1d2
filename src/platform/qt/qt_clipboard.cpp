#include "platform/qt/qt_clipboard.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <thread>

#include "folders/file_uri.h"
#include "platform/qt/qt_log.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_x11_clipboard.h"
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

}  // namespace

std::u16string QtClipboard::GetText() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return {};
  // The program's own copy, or a platform other than X: Qt's read is fast there.
  if (clipboard->ownsClipboard() || QGuiApplication::platformName() != QStringLiteral("xcb"))
    return FromMimeData(clipboard->mimeData(QClipboard::Clipboard));

  // The owner is asked on a worker; meanwhile the UI thread keeps handling events (but not
  // the user's input, so no command starts in the middle of this one).
  std::optional<X11ClipboardOffer> offer;
  QEventLoop loop;
  std::thread worker([&offer, &loop, budget = budget_ms_] {
    offer = ReadX11Clipboard(nullptr, budget);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec(QEventLoop::ExcludeUserInputEvents);  // at once -1 when the program quits
  worker.join();
  if (!offer) {  // no answer within the budget: read as empty
    qCWarning(LogCategory(LogArea::Clipboard)).noquote()
        << "the clipboard's owner gave no answer in" << budget_ms_
        << "ms (or the display could not be reached); read as empty";
    return {};
  }
  return PathOrText(offer->uri_list, FromUtf8(offer->text));
}

void QtClipboard::SetText(const std::u16string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return;
  clipboard->setText(ToQString(text), QClipboard::Clipboard);
}

}  // namespace koropon
