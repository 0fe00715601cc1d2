// The folder table as one click builds it: the Linux lookups (QtSystemFolders), the four
// custom folders read through the settings store from a real settings file (FileProfile),
// the program directory and the clipboard rule over QtClipboard. Beside it, the four
// settings reads alone, which are most of its cost. Goal: a median build under 1 ms.
//
// Runs on Qt's offscreen platform, where the clipboard lives in the process; on a desktop
// reading it is also a round trip to the program that owns it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fakes/fake_ports.h"
#include "folders/folder_commands.h"
#include "platform/qt/posix_disk.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_system_folders.h"
#include "settings/file_profile.h"
#include "settings/settings_store.h"
#include "text/utf.h"

namespace {

namespace fs = std::filesystem;
using namespace koropon;

fs::path g_dir;

// A settings file as a user of the program has it: the four custom folders set, the three
// options and the launch count.
void WriteSettings(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "[フォルダ]\n"
         "カスタム1=/home/user/ドキュメント/仕事\n"
         "カスタム2=/home/user/写真/2001\n"
         "カスタム3=/srv/共有/資料\n"
         "カスタム4=/home/user/ダウンロード\n"
         "エクスプローラ=False\n"
         "フルパスをコピー=True\n"
         "いつでもフォルダを開く=False\n"
         "\n"
         "[データ]\n"
         "起動回数=42\n";
}

// The program as main() assembles it, with the real ports the table asks and fakes for
// the ones it never calls.
AppContext LinuxContext() {
  AppContext context;
  context.program_dir = FromUtf8(g_dir.string());
  context.settings_dir = context.program_dir;
  context.separator = u'/';
  return context;
}

struct Program {
  AppContext context = LinuxContext();
  PosixDisk disk;
  FileProfile profile{disk};
  QtSystemFolders folders;
  QtClipboard clipboard;
  testing::FakePorts unused{u'/'};
  SettingsStore store{profile, {context.settings_dir, context.title, context.separator}};
  Ports ports{{profile, unused.tray, unused.menus, clipboard, unused.shell, folders, unused.files,
               unused.pump, unused.picker, unused.message_box, unused.instance, unused.lifetime},
              unused.about};
  FolderCommands commands{context, store, ports};
};

// The clipboard entry chosen: the only choice that reads every source, the clipboard too.
void BM_BuildFolderPaths(benchmark::State& state) {
  Program program;
  for (auto _ : state) benchmark::DoNotOptimize(program.commands.BuildFolderPaths(13));
  const FolderPaths paths = program.commands.BuildFolderPaths(13);
  if (paths[8] != u"/home/user/ドキュメント/仕事" || paths[11] != u"/home/user/ダウンロード")
    state.SkipWithError("the custom folders were not read from the settings file");
  if (paths[13] != u"/home/user/写真")
    state.SkipWithError("the clipboard entry was not built from the clipboard");
}

void BM_FourSettingsReads(benchmark::State& state) {
  Program program;
  for (auto _ : state)
    for (int n = 1; n <= 4; ++n)
      benchmark::DoNotOptimize(
          program.store.ReadIniString(kSectionFolders, CustomFolderKey(n), u""));
}

void Repeated(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->MinTime(0.05)->Repetitions(15)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_BuildFolderPaths)->Apply(Repeated);
BENCHMARK(BM_FourSettingsReads)->Apply(Repeated);

// The console report, then the goal from this run's medians.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  GoalReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      median_us_[run.run_name.function_name] =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto build = median_us_.find("BM_BuildFolderPaths");
    const auto reads = median_us_.find("BM_FourSettingsReads");
    if (build == median_us_.end() || reads == median_us_.end()) return;
    met_ = build->second < 1000.0;
    std::printf(
        "\nfolder table: build %.1f us median, the four settings reads alone %.1f us "
        "(%.0f %% of it); goal < 1000 us  %s\n",
        build->second, reads->second, 100.0 * reads->second / build->second,
        met_ ? "met" : "MISSED");
  }

 private:
  std::map<std::string, double> median_us_;
  bool met_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qt_argc = 1;
  QGuiApplication app(qt_argc, argv);
  std::string pattern = (fs::temp_directory_path() / "koropon-folder-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("folder_table_bench: temporary directory");
    return 1;
  }
  g_dir = pattern;
  WriteSettings(g_dir / "ころぽんナビ.ini");
  // A copied file path, so the clipboard rule has its parent folder to find.
  QGuiApplication::clipboard()->setText(QStringLiteral("/home/user/写真/2001.jpg"));
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(g_dir, ignored);
  return 0;
}
