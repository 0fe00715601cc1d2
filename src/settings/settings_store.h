#pragma once
// The settings store: typed reads and writes of one value of the settings file, through the
// platform's profile functions. Nothing is kept in memory; every call goes to the file.
#include <cstdint>
#include <string>

#include "ports/profile.h"

namespace koropon {

// Section and key names of the settings file.
inline constexpr char16_t kSectionFolders[] = u"フォルダ";
inline constexpr char16_t kSectionData[] = u"データ";
inline constexpr char16_t kKeyLaunchCount[] = u"起動回数";
inline constexpr char16_t kKeyExplorer[] = u"エクスプローラ";
inline constexpr char16_t kKeyCopyPath[] = u"フルパスをコピー";
inline constexpr char16_t kKeyAlwaysOpen[] = u"いつでもフォルダを開く";
// "カスタム" followed by the digit n, for custom folder n = 1..4.
std::u16string CustomFolderKey(int n);

// The numeric prefix of `text` as a 16-bit integer: leading blanks skipped, an optional
// sign, digits with an optional decimal point and fraction, an optional exponent (E or D);
// an exact half goes to the even neighbour; numbers outside the 16-bit range give the
// nearest end of it. A text that does not begin with a number gives 0.
std::int16_t LeadingNumber(const std::u16string& text);

// The program's own settings file: the application title with ".ini", in the folder where
// the settings live (the program directory in the Windows build).
struct SettingsFile {
  std::u16string dir;
  std::u16string title;
  char16_t separator = u'\\';

  std::u16string Path() const { return dir + separator + title + u".ini"; }
};

class SettingsStore {
 public:
  SettingsStore(Profile& profile, const SettingsFile& file);

  std::u16string ReadIniString(const std::u16string& section, const std::u16string& key,
                               const std::u16string& default_value) const;
  std::int16_t ReadIniInteger(const std::u16string& section, const std::u16string& key,
                              std::int16_t default_value) const;
  bool ReadIniBoolean(const std::u16string& section, const std::u16string& key,
                      bool default_value) const;

  // Each writer stores the value and returns what the file holds afterwards.
  std::u16string WriteIniString(const std::u16string& section, const std::u16string& key,
                                const std::u16string& value);
  std::int16_t WriteIniInteger(const std::u16string& section, const std::u16string& key,
                               std::int16_t value);
  bool WriteIniBoolean(const std::u16string& section, const std::u16string& key, bool value);
  // Whether the last write did not land because another program kept saving the file for
  // the whole time the write may wait (not because the file cannot be written).
  bool LastWriteGaveUp() const { return last_gave_up_; }
  // The settings file's path.
  const std::u16string& FilePath() const { return path_; }

 private:
  // Stores the text; a write that does not land leaves a line in the log.
  void Write(const std::u16string& section, const std::u16string& key, const std::u16string& value);

  Profile& profile_;
  std::u16string path_;
  bool last_gave_up_ = false;
};

}  // namespace koropon
