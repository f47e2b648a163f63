#pragma once
// The stand-in card's line levels, kept in a small file that every process using the
// card shares: the station (through the stand-in library) reads it, tirra-keys changes it.
//
// File format: the 24 levels as '0' (pressed, line pulled low) or '1' (released), port 0
// first, line 0 first within a port, one group of eight per port:
//     11111111 11111111 11111111
// A missing or empty file means every line is released.
//
// Readers map the file into memory (MappedState), so a read of the levels is a few loads
// from the shared page and no system call. Writers therefore change a file in place, each
// level with one atomic byte store, never truncating it to nothing (a mapped file cut to
// zero bytes would fault its readers); a new file appears in one rename, so a reader never
// sees half of it. Writers take a lock file beside it so two changes made at once both
// survive.
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tirra::daqsim {

inline constexpr int kPorts = 3;
inline constexpr int kLinesPerPort = 8;
inline constexpr std::uint8_t kPressed = 0;
inline constexpr std::uint8_t kReleased = 1;

struct LineLevels {
  std::array<std::uint8_t, kPorts * kLinesPerPort> level;

  static LineLevels allReleased();
  std::uint8_t at(int port, int line) const { return level[port * kLinesPerPort + line]; }
  void set(int port, int line, std::uint8_t value) { level[port * kLinesPerPort + line] = value; }
  std::string text() const;  // the file's content, newline included
};

// The state file: TIRRA_DAQSIM_STATE, or /tmp/tirra-daqsim-<uid>.state when unset/empty.
// Returns a pointer to the variable's text or to a string computed once; no allocation
// after the first call.
const char* stateFilePath();

// Reads the levels. False when the file exists but cannot be read or is damaged; problem
// (if given) then says why. Allocates nothing on success.
bool readLevels(const char* path, LineLevels& levels, std::string* problem = nullptr);

// The levels as a process that reads them often sees them: through a mapping of the state
// file, looked up again when the path changes, when lookAgain() asks for it, and a few
// times a second, so a file replaced or removed behind the reader is noticed. Without a
// file (or with an empty one) every read looks for it, so the first key pressed shows at
// once. Not thread-safe: the caller serialises reads.
class MappedState {
 public:
  MappedState() = default;
  ~MappedState();
  MappedState(const MappedState&) = delete;
  MappedState& operator=(const MappedState&) = delete;

  // As readLevels. Allocates nothing once the file is mapped.
  bool read(const char* path, LineLevels& levels, std::string* problem = nullptr);
  // The next read checks which file the path names before using the mapping.
  void lookAgain() { lookAgain_ = true; }

 private:
  // Maps the file the path names now, unless it is the one mapped already. False with
  // problem set when it cannot be looked at; true with no mapping when it is missing or empty.
  bool look(const char* path, std::string* problem);
  void unmap();

  std::string path_;
  const unsigned char* page_ = nullptr;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  long long lookedAtMs_ = 0;
  bool lookAgain_ = true;
};

// Under the lock: reads the current levels, lets change edit them, and writes them back in
// place (one atomic store per changed level), or as a new file when there is none.
// False with problem set when the file is damaged or cannot be written; nothing changes.
bool updateLevels(const char* path, const std::function<void(LineLevels&)>& change,
                  std::string& problem);

// Writes the given levels (under the lock), whatever the file held before: in place when it
// exists, each level one atomic store when the file was well laid out.
bool writeLevels(const char* path, const LineLevels& levels, std::string& problem);

}  // namespace tirra::daqsim
