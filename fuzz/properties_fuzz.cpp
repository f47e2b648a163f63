// The properties reader on any input: it must end soon, within bounded memory, without a
// fault, and leave a reader that answers look-ups.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persistence/config.h"

namespace {

// Walks every group as the station's look-ups would.
std::size_t visit(const Config& c, std::size_t depth) {
  std::size_t seen = c.pairs.size();
  for (const auto& [name, value] : c.pairs) seen += c.find(name)->size() == value.size() ? 0 : 1;
  for (const auto& [name, group] : c.subgroups) seen += depth < 1000 ? visit(*group, depth + 1) : 0;
  return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto config = Config::fromText(text);
  for (const char* name : {"schema", "username", "password", "host", "port", "socket"}) (void)config->find(name);
  (void)visit(*config, 0);
  return 0;
}
