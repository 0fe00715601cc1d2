#pragma once
// The settings store: typed reads and writes of one value of the settings file, through the
// platform's profile functions. Nothing is kept in memory; every call goes to the file.
#include <cstdint>
#include <string>

#include "platform/profile.h"

namespace koropon {

// The selector every caller passes for the program's own settings file.
inline constexpr char16_t kNormalIni[] = u"Normalini";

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

class SettingsStore {
 public:
  // `settings_dir` is where the program's own settings file lives (the program directory
  // in the Windows build), `title` the application title that names the file.
  SettingsStore(Profile& profile, std::u16string settings_dir, std::u16string title,
                char16_t separator);

  // "Normalini" (exactly) names the program's own settings file; any other selector is
  // itself the path.
  std::u16string SettingsFile(const std::u16string& selector) const;

  std::u16string ReadIniString(const std::u16string& section, const std::u16string& key,
                               const std::u16string& selector,
                               const std::u16string& default_value) const;
  std::int16_t ReadIniInteger(const std::u16string& section, const std::u16string& key,
                              const std::u16string& selector, std::int16_t default_value) const;
  bool ReadIniBoolean(const std::u16string& section, const std::u16string& key,
                      const std::u16string& selector, bool default_value) const;

  // Each writer stores the value and returns what the file holds afterwards.
  std::u16string WriteIniString(const std::u16string& section, const std::u16string& key,
                                const std::u16string& value, const std::u16string& selector);
  std::int16_t WriteIniInteger(const std::u16string& section, const std::u16string& key,
                               std::int16_t value, const std::u16string& selector);
  bool WriteIniBoolean(const std::u16string& section, const std::u16string& key, bool value,
                       const std::u16string& selector);
  // Whether the last write did not land because another program kept saving the file for
  // the whole time the write may wait (not because the file cannot be written).
  bool LastWriteGaveUp() const { return last_gave_up_; }

 private:
  // Stores the text; a write that does not land leaves a line in the log.
  void Write(const std::u16string& section, const std::u16string& key,
             const std::u16string& value, const std::u16string& selector);

  Profile& profile_;
  std::u16string settings_dir_;
  std::u16string title_;
  char16_t separator_;
  bool last_gave_up_ = false;
};

}  // namespace koropon
