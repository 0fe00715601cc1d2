#pragma once
// File contents and the value each read gives, shared by the engine's own test (UTF-8) and
// the Windows test that holds the engine against the real profile functions (the same rows
// in Shift_JIS). Texts are UTF-8 here; nullptr as `expected` means "nothing": the section
// or the key is missing (the profile functions give an empty text then, as for an empty
// value).
#include <string>

namespace koropon::testing {

enum class Peer {
  kAgrees,       // the real profile functions read the same under Wine
  kWineDiffers,  // Wine reads `wine_reads` instead, for the reason given
  kLinuxOnly,    // a rule of the Linux build only
};

struct ReadRow {
  const char* name;
  const char* content;
  const char* section;
  const char* key;
  const char* expected;
  Peer peer = Peer::kAgrees;
  const char* wine_reads = nullptr;
  const char* why = nullptr;
};

inline const ReadRow kReadRows[] = {
    // Line breaks: CR LF, LF and CR alike, the last line with or without one.
    {"lf", "[s]\nk=v\n", "s", "k", "v"},
    {"crlf", "[s]\r\nk=v\r\n", "s", "k", "v"},
    {"cr", "[s]\rk=v\r", "s", "k", "v"},
    {"mixed breaks, no final break", "[a]\r\nx=1\n[s]\rk=v", "s", "k", "v"},
    {"lf then cr is two breaks", "[s]\n\rk=v\n\r", "s", "k", "v"},
    {"no final break", "[s]\nk=v", "s", "k", "v"},
    {"cr before lf ends the value", "[s]\nk=v \r\nj=w\n", "s", "k", "v"},
    // Blanks around headers, names and values.
    {"spaces around everything", "  [ s ]  \n  k  =  v  \n", "s", "k", "v"},
    {"tabs around everything", "\t[\ts\t]\t\n\tk\t=\tv\t\n", "s", "k", "v"},
    {"inner spaces stay", "[a b]\nc d=e  f\n", "a b", "c d", "e  f"},
    {"text after ] is ignored", "[s] ; note\nk=v\n", "s", "k", "v"},
    {"section name ends at the first ]", "[s]x]\nk=v\n", "s", "k", "v", Peer::kWineDiffers, nullptr,
     "Wine takes the name up to the last ], here \"s]x\""},
    {"the first ] only", "[s]x]\nk=v\n", "s]x", "k", nullptr, Peer::kWineDiffers, "v",
     "Wine takes the name up to the last ], here \"s]x\""},
    {"a header without ] runs to the line end", "[a]\nk=1\n[s\nk=v\n", "s", "k", "v",
     Peer::kWineDiffers, nullptr, "Wine takes a line without ] for no header, so k=v stays in [a]"},
    // Comments, and what is not a comment.
    {"comment line is no key", "[s]\n;k=c\nk=v\n", "s", "k", "v"},
    {"comment key cannot be read", "[s]\n;k=c\n", "s", ";k", nullptr, Peer::kWineDiffers, "c",
     "Wine reads comment lines as keys"},
    {"indented comment", "[s]\n  ;k=c\n", "s", ";k", nullptr, Peer::kWineDiffers, "c",
     "Wine reads comment lines as keys"},
    {"# is part of the key", "[s]\n#k=v\n", "s", "#k", "v"},
    {"no comment after a value", "[s]\nk=v ;x\n", "s", "k", "v ;x"},
    {"line without = is no key", "[s]\nk\nk=v\n", "s", "k", "v", Peer::kWineDiffers, "",
     "Wine takes a line without = for a key with an empty value, which then comes first"},
    {"value holds later =", "[s]\nk=a=b\n", "s", "k", "a=b"},
    // Quotes: one outer pair of the same quote, after trimming.
    {"double quotes keep inner blanks", "[s]\nk=\"  v  \"\n", "s", "k", "  v  "},
    {"single quotes around double", "[s]\nk='\"v\"'\n", "s", "k", "\"v\""},
    {"different quotes stay", "[s]\nk=\"v'\n", "s", "k", "\"v'"},
    {"quotes after trimming", "[s]\nk=  'v'  \n", "s", "k", "v"},
    {"two quotes read empty", "[s]\nk=\"\"\n", "s", "k", ""},
    {"one quote stays", "[s]\nk=\"\n", "s", "k", "\""},
    {"quote only at the start", "[s]\nk=\"v\n", "s", "k", "\"v"},
    {"quotes in a key name are the name", "[s]\n\"k\"=v\n", "s", "\"k\"", "v"},
    {"quoted key is not the bare key", "[s]\n\"k\"=v\n", "s", "k", nullptr},
    // Names: ASCII case, requested names trimmed of spaces.
    {"case of section and key", "[SeCtIoN]\nKeY=v\n", "section", "KEY", "v"},
    {"requested names trimmed of spaces", "[s]\nk=v\n", "  s ", " k  ", "v"},
    {"requested key with a tab", "[s]\nk=v\n", "s", "\tk", nullptr, Peer::kWineDiffers, "v",
     "Wine also trims tabs from the requested names"},
    // The first section and the first key of a name hold.
    {"first key wins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
    {"first key wins, any case", "[s]\nK=1\nk=2\n", "s", "k", "1"},
    {"first section wins", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "k", "1"},
    {"later duplicate section is never read", "[s]\nk=1\n[s]\nj=3\n", "s", "j", nullptr},
    {"key of a later section", "[a]\nk=1\n[b]\nk=2\n", "b", "k", "2"},
    {"blank lines inside a section", "[s]\n\n\nk=v\n", "s", "k", "v"},
    {"[ inside a value opens nothing", "[s]\nk=[x]\nj=v\n", "s", "j", "v"},
    {"indented header", "[a]\n  [s]\nk=v\n", "s", "k", "v"},
    // Empty and missing read alike (the store gives its default for both).
    {"empty value", "[s]\nk=\n", "s", "k", ""},
    {"blank value", "[s]\nk=   \n", "s", "k", ""},
    {"missing key", "[s]\nk=v\n", "s", "j", nullptr},
    {"missing section", "[s]\nk=v\n", "t", "k", nullptr},
    {"empty file", "", "s", "k", nullptr},
    {"key of the next section", "[s]\n[t]\nk=v\n", "s", "k", nullptr},
    {"lines before the first section", "k=v\n[s]\nj=1\n", "s", "k", nullptr},
    {"no section before the first header", "k=v\n[s]\nj=1\n", "", "k", nullptr, Peer::kWineDiffers,
     "v", "Wine keeps the lines before the first header as a section named \"\""},
    // Japanese names and values (in Shift_JIS for the Windows test).
    {"launch count", "[データ]\n起動回数=12\n", "データ", "起動回数", "12"},
    {"custom folder with 表 and ソ", "[フォルダ]\nカスタム1=C:\\表示\\ソフト\n", "フォルダ",
     "カスタム1", "C:\\表示\\ソフト"},
    {"ゾ holds a ] byte in Shift_JIS", "[ゾーン]\nk=v\n", "ゾーン", "k", "v"},
    {"ゼ holds a [ byte in Shift_JIS", "[s]\nゼ=v\n[t]\nゼ=w\n", "s", "ゼ", "v"},
    {"ア and ヂ differ only in an ASCII case bit", "[ア]\nk=v\n", "ヂ", "k", nullptr},
    {"カ and ニ differ only in an ASCII case bit", "[s]\nカスタム1=v\n", "s", "ニスタム1", nullptr},
    {"ASCII case next to Japanese", "[Aデータ]\nB起動=v\n", "aデータ", "b起動", "v"},
    // Linux build: a UTF-8 byte-order mark at the very start is skipped.
    {"byte-order mark", "\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v", Peer::kLinuxOnly},
    {"byte-order mark with a BOM-less header", "\xEF\xBB\xBF\n[s]\nk=v\n", "s", "k", "v",
     Peer::kLinuxOnly},
};

inline std::string RowName(const ReadRow& row) { return std::string("row \"") + row.name + "\""; }

}  // namespace koropon::testing
