// Writes killed at random moments: this program starts itself as a writer that stores one
// count after another in a large settings file, and kills it. After every kill the file is
// byte for byte one of its states: the one before some write, never a mix or a cut.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_text.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

constexpr wchar_t kFileVariable[] = L"KOROPON_KILL_TEST_FILE";
constexpr int kKills = 100;
const std::u16string kSection = u"データ", kKey = u"起動回数";

// The writer: runs until it is killed (a minute at most, should the parent be gone).
TEST(Win32ProfileKill, Writer) {
  std::wstring file(32768, L'\0');
  file.resize(GetEnvironmentVariableW(kFileVariable, file.data(), static_cast<DWORD>(file.size())));
  if (file.empty()) GTEST_SKIP() << "started by the kill test only";
  const std::u16string path = FromWide(file.c_str());
  const HANDLE started = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"koropon-kill-test-started");
  ASSERT_NE(started, nullptr);
  SetEvent(started);
  Win32Profile profile;
  const ULONGLONG end = GetTickCount64() + 60000;
  // Ten digits every time, so that every state of the file has the same size.
  for (unsigned long count = 1000000003; GetTickCount64() < end; ++count)
    profile.WriteString(kSection, kKey, FromAnsi(std::to_string(count)), path);
}

// The file's content with the count `count`, from the state after the first write.
std::string WithCount(const std::string& first, std::size_t at, std::size_t length,
                      const std::string& count) {
  return first.substr(0, at) + count + first.substr(at + length);
}

std::u16string ExePath() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return FromWide(path.c_str(), path.size());
}

TEST(Win32ProfileKill, EveryKillLeavesOneStateOfTheFile) {
  test::ScratchFolder folder(u"koropon-profile-kill");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  // About 4 MB, a Korean value in it: the file is in the Unicode form, twice the bytes.
  std::string padding;
  for (int i = 0; i < 20000; ++i)
    padding += "k" + std::to_string(i) + "=" + std::string(90, 'x') + "\r\n";
  ASSERT_TRUE(test::WriteBytes(file, "[pad]\r\n" + padding));
  Win32Profile profile;
  ASSERT_TRUE(profile.WriteString(u"フォルダ", u"カスタム1", u"C:\\한국어 폴더", file));
  ASSERT_TRUE(profile.WriteString(kSection, kKey, u"1000000000", file));
  const std::string first = test::ReadBytes(file);
  const std::u16string needle = kKey + u"=";
  const std::string needle_bytes(reinterpret_cast<const char*>(needle.data()), needle.size() * 2);
  const std::size_t at = first.find(needle_bytes);
  ASSERT_NE(at, std::string::npos);
  const std::size_t value_at = at + needle_bytes.size(), value_length = 20;  // ten UTF-16 digits

  const ULONGLONG write_start = GetTickCount64();
  ASSERT_TRUE(profile.WriteString(kSection, kKey, u"1000000001", file));
  const DWORD write_ms = static_cast<DWORD>(GetTickCount64() - write_start) + 1;

  const HANDLE started = CreateEventW(nullptr, TRUE, FALSE, L"koropon-kill-test-started");
  ASSERT_NE(started, nullptr);
  SetEnvironmentVariableW(kFileVariable, Wide(file));
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<DWORD> moment(0, write_ms * 3);
  std::u16string command = u"\"" + ExePath() + u"\" --gtest_filter=Win32ProfileKill.Writer";
  int cut_copies = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    ResetEvent(started);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring line(command.begin(), command.end());
    // Under Wine on a loaded machine a start failed once (the error was not kept): each
    // failure is told with its error, and a writer that cannot be started in three tries
    // fails the test.
    bool created = false;
    for (int attempt = 1; attempt <= 3 && !created; ++attempt) {
      created = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process) != FALSE;
      if (!created)
        std::printf("kill %d: the writer's start %d failed with error %lu\n", kill, attempt,
                    GetLastError());
    }
    ASSERT_TRUE(created) << "kill " << kill << ": the writer could not be started";
    ASSERT_EQ(WaitForSingleObject(started, 30000), WAIT_OBJECT_0) << "kill " << kill;
    Sleep(moment(random));
    ASSERT_TRUE(TerminateProcess(process.hProcess, 9));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    EXPECT_EQ(code, 9u) << "kill " << kill << ": the writer ended by itself";
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    const std::string now = test::ReadBytes(file);
    ASSERT_EQ(now.size(), first.size()) << "kill " << kill;
    const std::string count = now.substr(value_at, value_length);
    for (std::size_t i = 0; i < count.size(); i += 2)
      ASSERT_TRUE(count[i] >= '0' && count[i] <= '9' && count[i + 1] == '\0') << "kill " << kill;
    ASSERT_EQ(now, WithCount(first, value_at, value_length, count)) << "kill " << kill;
    if (GetFileAttributesW(Wide(file + u".writing")) != INVALID_FILE_ATTRIBUTES) ++cut_copies;
  }
  SetEnvironmentVariableW(kFileVariable, nullptr);
  CloseHandle(started);
  // The next write clears what the last kill left.
  ASSERT_TRUE(profile.WriteString(kSection, kKey, u"1000000002", file));
  EXPECT_EQ(GetFileAttributesW(Wide(file + u".writing")), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(profile.ReadString(u"フォルダ", u"カスタム1", file), u"C:\\한국어 폴더");
  std::printf("%d of %d kills came in the middle of a write (a copy was left)\n", cut_copies,
              kKills);
  // The writer writes without a pause: kills that never come inside a write test nothing.
  EXPECT_GT(cut_copies, 0) << "no kill of " << kKills << " came in the middle of a write";
}

}  // namespace
}  // namespace koropon
