// Micro-benchmarks of the inner loops: the palette transform, the number
// text form and the line reader.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/directory.h"
#include "driver/number.h"
#include "driver/text_input.h"
#include "palette/game_profile.h"
#include "palette/palette_io.h"
#include "palette/transform.h"
#include "settings/settings.h"

namespace lumafix {
namespace {

// Times one transform of a full palette for each allowsat setting from 1 to 4, which arrives as
// the benchmark's argument.
void BM_TransformPalette(benchmark::State& state) {
  Palette stock;
  for (std::size_t i = 0; i < 256; ++i) {
    stock.red[i] = static_cast<std::int16_t>(i);
    // Since 7 shares no factor with 256, green takes each value from 0 to 255 once, in scattered
    // order: entry 37 gets 259 % 256 = 3.
    stock.green[i] = static_cast<std::int16_t>((i * 7) % 256);
    stock.blue[i] = static_cast<std::int16_t>(255 - i);
  }
  Settings settings;
  settings.game = 1;
  settings.intensity = 1.5;
  settings.gamma = 0.95;
  settings.allowsat = static_cast<double>(state.range(0));
  GameProfile profile;
  profile.fullbright_start = 257;
  for (auto _ : state) {
    // The transform changes the palette in place, so each pass starts from a fresh copy; the
    // copying is part of the measured time.
    Palette palette = stock;
    TransformPalette(palette, settings, profile);
    benchmark::DoNotOptimize(palette);
  }
}
BENCHMARK(BM_TransformPalette)->Arg(1)->Arg(2)->Arg(3)->Arg(4);

void BM_NumberText(benchmark::State& state) {
  const double values[] = {0.8, 1.5, 1.0 / 3, 1234567890123456.0, 1e-15, 2.3};
  for (auto _ : state) {
    for (double value : values) benchmark::DoNotOptimize(NumberText(value));
  }
  // The 6 is the length of values and must change with it, or the reported rate is wrong.
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_NumberText);

void BM_ReadLine(benchmark::State& state) {
  const auto directory =
      std::filesystem::temp_directory_path() / "lumafix-bench";
  std::filesystem::create_directories(directory);
  // Directory::Read takes no path and reads the current directory, so the process has to move
  // there first.
  std::filesystem::current_path(directory);
  {
    // Binary mode keeps the written line ends as they are, and the enclosing block closes the
    // stream before the file is read.
    std::ofstream out("BENCH.CFG", std::ios::binary);
    for (int i = 0; i < 20000; ++i)
      out << "bind k" << i << " \"+forward\"\r\nset intensity 2\r\n";
  }
  std::int64_t bytes = 0;
  for (auto _ : state) {
    File file = OpenTextInput(Directory::Read(), "BENCH.CFG");
    while (!AtEndOfFile(file))
      bytes += static_cast<std::int64_t>(ReadLine(file).size()) + 2;
    CloseFile(file);
  }
  state.SetBytesProcessed(bytes);
  // Step out of the directory before deleting it, because some systems refuse to remove the
  // current directory.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_ReadLine);

}  // namespace
}  // namespace lumafix

BENCHMARK_MAIN();
