/*
 * Runs two tables of literal rows, for both separators, through IsAbsolutePath and FolderToOpen,
 * pinning which paths count as absolute and what text a folder entry becomes before opening.
 */
#include "folders/open_target.h"

#include <gtest/gtest.h>

#include <string>

namespace koropon {
namespace {

TEST(IsAbsolutePath, Table) {
  struct Row {
    char16_t separator;
    const char16_t* path;
    bool absolute;
  };
  // With `\`, a drive needs letter, colon and backslash, and a network path needs a nonempty host
  // and share: `\\s\h` passes, `\\s\` has an empty share and fails. The `\\?\` and `\\.\` prefixes
  // are refused whatever follows.
  const Row rows[] = {
      {u'\\', u"C:\\", true},
      {u'\\', u"z:\\a", true},
      {u'\\', u"C:", false},
      {u'\\', u"C:a", false},
      {u'\\', u"C:/a", false},
      {u'\\', u"1:\\a", false},
      {u'\\', u"Ｃ:\\a", false},  // a full-width letter is no drive
      {u'\\', u"\\a", false},
      {u'\\', u"\\\\s\\h", true},
      {u'\\', u"\\\\s\\h\\", true},
      {u'\\', u"\\\\s\\", false},
      {u'\\', u"\\\\s", false},
      {u'\\', u"\\\\\\h", false},
      {u'\\', u"\\\\?\\C:\\", false},
      {u'\\', u"\\\\.\\pipe", false},
      {u'\\', u"\\\\?\\UNC\\s\\h", false},
      {u'\\', u"http://x", false},
      {u'\\', u"/usr", false},
      {u'\\', u"", false},
      {u'/', u"/", true},
      {u'/', u"/usr/bin", true},
      {u'/', u"//host/x", true},
      {u'/', u"usr", false},
      {u'/', u"./usr", false},
      {u'/', u"C:\\", false},
      {u'/', u"", false},
  };
  // The row must be a reference: `&row - rows` gives its index only while it points into the
  // array.
  for (const Row& row : rows)
    EXPECT_EQ(IsAbsolutePath(row.path, row.separator), row.absolute) << "row " << &row - rows;
}

// Only a drive letter alone becomes a root; everything else is handed on as it is, for the
// open check to judge.
TEST(FolderToOpen, Table) {
  struct Row {
    char16_t separator;
    const char16_t* path;
    const char16_t* opened;
  };
  // On Windows a bare `E:` means that drive's current folder, so the added backslash matters; with
  // `/` it is an ordinary name and stays.
  const Row rows[] = {
      {u'\\', u"E:", u"E:\\"}, {u'\\', u"z:", u"z:\\"}, {u'\\', u"E:\\", u"E:\\"},
      {u'\\', u"E:a", u"E:a"}, {u'\\', u"E", u"E"},     {u'\\', u"1:", u"1:"},
      {u'\\', u"Ｅ:", u"Ｅ:"}, {u'\\', u":", u":"},     {u'\\', u"", u""},
      {u'/', u"E:", u"E:"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FolderToOpen(row.path, row.separator), row.opened) << "row " << &row - rows;
}

}  // namespace
}  // namespace koropon
