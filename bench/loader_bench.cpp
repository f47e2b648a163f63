// The loader's own cost: one port read through the station's loader (tirra_daqmx) into a
// card library that does nothing but fill the eight bytes (trivial_card.cpp). Compare with
// keylines_bench, where the same call reaches the stand-in card.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "bench_main.h"
#include "operant/daqmx.h"

using namespace tirra::daqmx;

namespace {

void BM_LoaderCallToTrivialCard(benchmark::State& state) {
  TaskHandle task = nullptr;
  DAQmxCreateTask("", &task);
  std::array<uint8, kPortBufferBytes> lines{};
  int32 read = 0, bytesPerSample = 0;
  for (auto _ : state) {
    const int32 status = DAQmxReadDigitalLines(task, kSamplesPerRead, kReadTimeoutSeconds, kGroupByChannel,
                                               lines.data(), kPortBufferBytes, &read, &bytesPerSample, nullptr);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(lines);
  }
  state.SetLabel("goal: a few ns a call, a vanishing part of a read");
}
BENCHMARK(BM_LoaderCallToTrivialCard);

}  // namespace

tirra::bench::Program tirra::bench::program() {
  Program p;
  p.setUp = [](int&, char**) {
    setenv("TIRRA_DAQMX_LIBRARY", TIRRA_TRIVIAL_CARD_LIBRARY, 1);
    if (!libraryLoaded()) {
      std::fprintf(stderr, "loader_bench: %s\n", loadProblem().c_str());
      return 1;
    }
    return 0;
  };
  return p;
}
