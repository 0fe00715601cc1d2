#pragma once
// The clipboard rule: which folder the entry クリップボードにコピーされたフォルダ opens for the
// text on the clipboard.
#include <string>

namespace koropon {

// The folder of the path on the clipboard: the text without its double quotes, less its last
// segment when a dot after the last `separator` marks that segment as a file name.
std::u16string ClipboardFolder(const std::u16string& clipboard_text, char16_t separator);

}  // namespace koropon
