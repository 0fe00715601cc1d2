// The settings file on Linux: reading and writing one key through FileProfile, beside the
// plain cost of reading the same file into memory (and of reading and writing it once).
// The goals are ratios within the same run, printed at the end:
//   a read of one key   <= 3 x reading the file,
//   a write of one key  <= 4 x reading and writing the file.
// The key sits in the last section, so that every read scans the whole file.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "platform/qt/posix_disk.h"
#include "settings/file_profile.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;

constexpr long kSizes[] = {1 << 10, 100 << 10, 1 << 20};
fs::path g_dir;

fs::path FileOf(long size) { return g_dir / (std::to_string(size) + ".ini"); }

// A settings file of about `size` bytes: many sections of keys, comments and blank lines,
// the program's own section last.
std::string Content(long size) {
  std::string text = "; ころぽんナビ\n";
  for (int section = 0; static_cast<long>(text.size()) < size - 80; ++section) {
    text += "[他のアプリ" + std::to_string(section) + "]\n";
    for (int key = 0; key < 8 && static_cast<long>(text.size()) < size - 80; ++key)
      text +=
          "key" + std::to_string(key) + "=/home/user/フォルダ/" + std::to_string(section) + "\n";
    text += "\n";
  }
  text += "[データ]\n起動回数=1\n";
  return text;
}

std::string PlainRead(const fs::path& file) {
  std::string bytes(fs::file_size(file), '\0');
  std::FILE* in = std::fopen(file.c_str(), "rb");
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

void PlainWrite(const fs::path& file, const std::string& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

void BM_ReadPlain(benchmark::State& state) {
  const fs::path file = FileOf(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PlainRead(file));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadKey(benchmark::State& state) {
  koropon::PosixDisk disk;
  koropon::FileProfile profile(disk);
  const std::u16string file = koropon::FromUtf8(FileOf(state.range(0)).string());
  for (auto _ : state) benchmark::DoNotOptimize(profile.ReadString(u"データ", u"起動回数", file));
  if (profile.ReadString(u"データ", u"起動回数", file).empty())
    state.SkipWithError("key not found");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ReadWritePlain(benchmark::State& state) {
  const fs::path file = FileOf(state.range(0));
  for (auto _ : state) PlainWrite(file, PlainRead(file));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_WriteKey(benchmark::State& state) {
  koropon::PosixDisk disk;
  koropon::FileProfile profile(disk);
  const std::u16string file = koropon::FromUtf8(FileOf(state.range(0)).string());
  bool odd = false;
  for (auto _ : state) {
    if (!profile.WriteString(u"データ", u"起動回数", (odd = !odd) ? u"2" : u"3", file)) {
      state.SkipWithError("write failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const long size : kSizes) b->Arg(size);
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ReadPlain)->Apply(Sizes);
BENCHMARK(BM_ReadKey)->Apply(Sizes);
BENCHMARK(BM_ReadWritePlain)->Apply(Sizes);
BENCHMARK(BM_WriteKey)->Apply(Sizes);

// The console report, then the goals as ratios of this run's times (the fastest repetition
// of each benchmark, when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double ns =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      auto [it, added] = ns_.emplace(run.benchmark_name(), ns);
      if (!added) it->second = std::min(it->second, ns);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nGoals (ratios within this run):\n");
    for (const long size : kSizes) {
      Ratio("read one key ", "BM_ReadKey", "BM_ReadPlain", "a plain read      ", size, 3.0);
      Ratio("write one key", "BM_WriteKey", "BM_ReadWritePlain", "a plain read+write", size, 4.0);
    }
    std::printf("%s\n", missed_ ? "Some goals MISSED." : "All goals met.");
  }
  bool missed() const { return missed_; }

 private:
  void Ratio(const char* what, const char* name, const char* base_name, const char* base_what,
             long size, double goal) {
    const std::string arg = "/" + std::to_string(size);
    const auto it = ns_.find(name + arg), base = ns_.find(base_name + arg);
    if (it == ns_.end() || base == ns_.end()) return;
    const double ratio = it->second / base->second;
    const bool met = ratio <= goal;
    missed_ = missed_ || !met;
    std::printf("  %s %5ld KB: %5.2f x %s (goal <= %.0f x)  %s\n", what, size >> 10, ratio,
                base_what, goal, met ? "met" : "MISSED");
  }
  std::map<std::string, double> ns_;
  bool missed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // KOROPON_BENCH_DIR chooses the file system measured; the system's temporary one if unset.
  const char* dir = std::getenv("KOROPON_BENCH_DIR");
  std::string pattern =
      ((dir ? fs::path(dir) : fs::temp_directory_path()) / "koropon-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("profile_bench: temporary directory");
    return 1;
  }
  g_dir = pattern;
  for (const long size : kSizes) PlainWrite(FileOf(size), Content(size));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(g_dir, ignored);
  return 0;
}
