// A card library whose six functions do the least a card can: they succeed, and a read
// fills the port's eight bytes. loader_bench calls it through the station's loader, so the
// figure is the loader's own cost per call, apart from any card's.
#include <cstdint>
#include <cstring>

#define TRIVIAL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int theTask;
}

TRIVIAL_EXPORT std::int32_t DAQmxCreateTask(const char*, void** task) {
  *task = &theTask;
  return 0;
}
TRIVIAL_EXPORT std::int32_t DAQmxCreateDIChan(void*, const char*, const char*, std::int32_t) { return 0; }
TRIVIAL_EXPORT std::int32_t DAQmxStartTask(void*) { return 0; }
TRIVIAL_EXPORT std::int32_t DAQmxStopTask(void*) { return 0; }
TRIVIAL_EXPORT std::int32_t DAQmxClearTask(void*) { return 0; }
TRIVIAL_EXPORT std::int32_t DAQmxReadDigitalLines(void*, std::int32_t, double, std::int32_t,
                                                  std::uint8_t* array, std::uint32_t, std::int32_t* read,
                                                  std::int32_t* bytes, std::uint32_t*) {
  std::memset(array, 1, 8);
  if (read) *read = 1;
  if (bytes) *bytes = 1;
  return 0;
}
