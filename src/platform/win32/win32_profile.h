#pragma once
// The settings file through the Windows profile functions. Every name, including the file's
// own path, goes to the wide functions. The file stays in the ANSI code page, so settings
// files of earlier versions keep working byte for byte, until a write holds text that code
// page cannot hold exactly: the file then moves to the functions' Unicode form (UTF-16LE
// with a byte-order mark), which they keep from then on.
//
// A file that a Japanese system wrote in Shift_JIS, read where the ANSI code page is another,
// is read as Shift_JIS, and its first write moves it whole to the Unicode form. A file whose
// bytes no form holds is neither read nor written: the program works from its defaults.
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_settings_file.h"
#include "ports/profile.h"

namespace koropon {

class Win32Profile : public Profile {
 public:
  Win32Profile() = default;
  // `own_file` is the program's settings file; `user_copy` where it goes when its folder
  // cannot be written (%APPDATA%\koropon-navi\): the first write there carries every line
  // over, and from then on that copy is the one read and written.
  Win32Profile(std::u16string own_file, std::u16string user_copy);

  std::u16string ReadString(const std::u16string& section, const std::u16string& key,
                            const std::u16string& file) override;
  // Writes through a copy beside the file that replaces it in one step, so the file is
  // always whole: its old state or its new one. A value holding CR or LF is refused: it
  // would add lines to the file. Another program's save made meanwhile is never lost: the
  // file is held against saves in place while the write runs, and a write whose file was
  // replaced since its read, or whose rename another program's open handle refuses, is
  // made again on the file's text as it is then.
  bool WriteString(const std::u16string& section, const std::u16string& key,
                   const std::u16string& value, const std::u16string& file) override;
  bool GaveUp() const override { return gave_up_; }

  // Told once, at the first write refused because no form holds the file: the file was
  // left as it was.
  void OnLeftAlone(std::function<void(const std::u16string& file)> told) {
    left_alone_ = std::move(told);
  }

 private:
  enum class Outcome { Written, Failed, FolderLocked, Changed, Busy };

  // The file reads and writes go to: the user's copy of the program's file, once it is there.
  const std::u16string& Target(const std::u16string& file) const;
  // One write of `key` into `target`, on the text of `source`.
  Outcome WriteOnce(const std::u16string& section, const std::u16string& key,
                    const std::u16string& value, const std::u16string& source,
                    const std::u16string& target);
  // The file's form, looked at again only when its size or time changed since.
  FileForm FormOf(const std::u16string& file);

  std::u16string own_file_;
  std::u16string user_copy_;

  struct Seen {
    std::u16string file;
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    FileForm form = FileForm::Native;
    std::string bytes;  // kept for the Shift_JIS form, which the profile functions cannot read
  };
  Seen seen_;
  std::function<void(const std::u16string&)> left_alone_;
  bool told_ = false;
  bool gave_up_ = false;
};

}  // namespace koropon
