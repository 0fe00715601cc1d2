#pragma once
// A file copied in a file manager reaches the clipboard as a file:// URI (text/uri-list, or
// text that is one). Only a local file's URI counts, as the path it names; nothing here
// ever opens a URL.
#include <optional>
#include <string>
#include <string_view>

namespace koropon {

// The path of a local file URI (file:///p, file:/p or file://localhost/p; surrounding white
// space ignored), its percent-escapes decoded as UTF-8. Nothing for any other text: another
// scheme or host, no absolute path, a query or fragment, a bad escape, an escaped NUL, or
// bytes that are no UTF-8.
std::optional<std::u16string> LocalPathOfFileUri(std::u16string_view text);
// The path of the first URI of a text/uri-list (lines starting with # are comments), when
// it is a local file URI.
std::optional<std::u16string> FirstLocalPathOfUriList(std::string_view list);

}  // namespace koropon
