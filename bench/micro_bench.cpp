// Micro-benchmarks of the three steps each patch line goes through: the line
// scan (fast path and the sscanf reference), the name lookup and the scaling.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "params/mapping_table.h"
#include "params/scaling.h"
#include "reading/line_scan.h"

namespace {

// Lines as a pretty-printed patch holds them, one per table row.
std::vector<std::string> typicalLines() {
  std::vector<std::string> lines;
  lines.reserve(kMappingCount);
  int i = 0;
  for (const MappingRow& row : mappings) {
    // cppcheck-suppress useStlAlgorithm ; a loop with a counter reads better
    lines.push_back("\"" + std::string(row.name) + "\": " + std::to_string(i++ * 0.37 - 5) + ",");
  }
  return lines;
}

void scanLines(benchmark::State& state, bool (*scan)(std::string_view, ScannedPair&)) {
  const std::vector<std::string> lines = typicalLines();
  ScannedPair pair;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(scan(line, pair));
      benchmark::DoNotOptimize(pair.number);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_ScanPairLine(benchmark::State& state) { scanLines(state, scanPairLine); }
void BM_ScanWithSscanf(benchmark::State& state) { scanLines(state, scanWithSscanf); }

void BM_FindMappingByName(benchmark::State& state) {
  std::vector<std::string> keys;
  keys.reserve(kMappingCount + 2);
  for (const MappingRow& row : mappings) {
    // cppcheck-suppress useStlAlgorithm ; as plain as it gets
    keys.emplace_back(row.name);
  }
  keys.emplace_back("master_volume");
  keys.emplace_back("Osc0_gain");
  for (auto _ : state) {
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(findMappingByName(key));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keys.size()));
}

void BM_ScaleValue(benchmark::State& state) {
  double x = 0.5;
  for (auto _ : state) {
    for (const MappingRow& row : mappings) {
      benchmark::DoNotOptimize(scaleValue(row.kind, row.low, row.high, x));
    }
    x += 0.001;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kMappingCount));
}

}  // namespace

BENCHMARK(BM_ScanPairLine);
BENCHMARK(BM_ScanWithSscanf);
BENCHMARK(BM_FindMappingByName);
BENCHMARK(BM_ScaleValue);
BENCHMARK_MAIN();
