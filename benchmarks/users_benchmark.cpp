// Loading and saving the users database at 1,000 and 10,000 users.
#include <benchmark/benchmark.h>

#include "platform/dialogs.h"
#include "platform/test_support.h"
#include "users/cusers.h"

namespace {

// Adds count users numbered from 1. Their names are derived from the number so every entry
// differs.
void Fill(cUsers& users, long count) {
  for (long i = 1; i <= count; ++i) {
    const std::string name = "User" + std::to_string(i);
    users.AddDefault("U" + std::to_string(i), name, "N:\\users\\" + name + "\\",
                     "C:\\Program Files\\Orvanta\\", name, "tarnwick",
                     "/srv/netdata/clients/users/" + name + "/", name + "'s Office",
                     "User made for the benchmark", "");
  }
}

// Loading from the empty folder and filling happen once, outside the timed loop. Each iteration
// saves the same list again.
void BM_SaveUsers(benchmark::State& state) {
  testing_support::TempFolder folder;
  cUsers users;
  users.init(folder.path());
  users.LoadFromDisk(false);
  Fill(users, state.range(0));
  for (auto _ : state) users.SaveToDisk("");
  state.SetComplexityN(state.range(0));
}

// The list is saved once before timing, so each iteration reloads the same file. DoNotOptimize
// keeps the count from being discarded.
void BM_LoadUsers(benchmark::State& state) {
  testing_support::TempFolder folder;
  cUsers users;
  users.init(folder.path());
  users.LoadFromDisk(false);
  Fill(users, state.range(0));
  users.SaveToDisk("");
  for (auto _ : state) {
    users.LoadFromDisk(false);
    benchmark::DoNotOptimize(users.Count());
  }
  state.SetComplexityN(state.range(0));
}

// Complexity fits the times at 1,000 and 10,000 users against the N set by SetComplexityN.
BENCHMARK(BM_SaveUsers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LoadUsers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
