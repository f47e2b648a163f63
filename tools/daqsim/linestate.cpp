#include "linestate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tirra::daqsim {
namespace {

// The file is 27 bytes; anything much longer is not ours.
constexpr std::size_t kMaxFileBytes = 64;
// The well-laid-out file: level L of port P is byte 9P + L ("11111111 11111111 11111111\n").
constexpr std::size_t kLaidOutBytes = kPorts * (kLinesPerPort + 1);
constexpr std::size_t offsetOf(int port, int line) { return port * (kLinesPerPort + 1) + line; }
// How often a reader checks that its mapping is still the file the path names.
constexpr long long kLookEveryMs = 250;
constexpr std::size_t kMappedBytes = 4096;

long long coarseNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);  // no system call: read from the shared clock page
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string systemError(const std::string& what, const char* path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Parses the file's bytes; false when they are not 24 levels (whitespace aside).
bool parse(const char* bytes, std::size_t size, LineLevels& levels) {
  LineLevels parsed = LineLevels::allReleased();
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if ((c != '0' && c != '1') || count == parsed.level.size()) return false;
    parsed.level[count++] = c == '0' ? kPressed : kReleased;
  }
  if (count != 0 && count != parsed.level.size()) return false;
  levels = parsed;  // an empty file is a new one: all released
  return true;
}

std::string damagedText(const char* path) {
  return std::string("the state file ") + path +
         " is damaged (expected 24 levels of 0 or 1); 'tirra-keys all-released' resets it";
}

// Holds the lock file beside the state file while alive.
class WriterLock {
 public:
  explicit WriterLock(const char* path) {
    const std::string lockPath = std::string(path) + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      problem_ = systemError("cannot open the lock file", lockPath.c_str());
      return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      problem_ = systemError("cannot lock", lockPath.c_str());
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  ~WriterLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  bool held() const { return fd_ >= 0; }
  const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  std::string problem_;
};

// Writes a temporary file beside the state file and renames it over the state file.
bool replaceFile(const char* path, const LineLevels& levels, std::string& problem) {
  const std::string temp = std::string(path) + "." + std::to_string(::getpid()) + ".tmp";
  const std::string content = levels.text();
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = systemError("cannot write", temp.c_str());
    return false;
  }
  const ssize_t written = ::write(fd, content.data(), content.size());
  const bool wroteAll = written == static_cast<ssize_t>(content.size());
  if (!wroteAll) problem = systemError("cannot write", temp.c_str());
  if (::close(fd) != 0 && wroteAll) problem = systemError("cannot write", temp.c_str());
  if (!problem.empty()) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path) != 0) {
    problem = systemError("cannot replace", path);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

LineLevels LineLevels::allReleased() {
  LineLevels levels;
  levels.level.fill(kReleased);
  return levels;
}

std::string LineLevels::text() const {
  std::string out;
  for (int port = 0; port < kPorts; ++port) {
    if (port > 0) out += ' ';
    for (int line = 0; line < kLinesPerPort; ++line) out += at(port, line) == kPressed ? '0' : '1';
  }
  out += '\n';
  return out;
}

const char* stateFilePath() {
  const char* chosen = std::getenv("TIRRA_DAQSIM_STATE");
  if (chosen && *chosen) return chosen;
  static const std::string fallback =
      "/tmp/tirra-daqsim-" + std::to_string(::getuid()) + ".state";
  return fallback.c_str();
}

bool readLevels(const char* path, LineLevels& levels, std::string* problem) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      levels = LineLevels::allReleased();
      return true;
    }
    if (problem) *problem = systemError("cannot read", path);
    return false;
  }
  char bytes[kMaxFileBytes];
  std::size_t size = 0;
  bool ok = true;
  while (size < sizeof bytes) {
    const ssize_t got = ::read(fd, bytes + size, sizeof bytes - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      if (problem) *problem = systemError("cannot read", path);
      ok = false;
    }
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (ok && (size == sizeof bytes || !parse(bytes, size, levels))) {
    if (problem) *problem = damagedText(path);
    ok = false;
  }
  return ok;
}

// ---------------------------------------------------------------- mapped reads

MappedState::~MappedState() { unmap(); }

void MappedState::unmap() {
  if (page_) ::munmap(const_cast<unsigned char*>(page_), kMappedBytes);
  page_ = nullptr;
}

bool MappedState::look(const char* path, std::string* problem) {
  lookAgain_ = false;
  lookedAtMs_ = coarseNowMs();
  if (path_ != path) {
    unmap();
    path_ = path;
  }
  struct stat now {};
  if (::stat(path, &now) != 0) {
    unmap();
    if (errno == ENOENT) return true;
    if (problem) *problem = systemError("cannot read", path);
    return false;
  }
  if (page_ && now.st_dev == device_ && now.st_ino == inode_ && now.st_size > 0) return true;
  unmap();
  if (now.st_size == 0) return true;  // nothing to map: all released
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    if (problem) *problem = systemError("cannot read", path);
    return false;
  }
  struct stat opened {};
  void* page = MAP_FAILED;
  if (::fstat(fd, &opened) == 0 && opened.st_size > 0) {
    page = ::mmap(nullptr, kMappedBytes, PROT_READ, MAP_SHARED, fd, 0);
  }
  ::close(fd);  // the mapping keeps the file
  if (page == MAP_FAILED) {
    if (opened.st_size == 0) return true;
    if (problem) *problem = systemError("cannot map", path);
    return false;
  }
  page_ = static_cast<const unsigned char*>(page);
  device_ = opened.st_dev;
  inode_ = opened.st_ino;
  return true;
}

bool MappedState::read(const char* path, LineLevels& levels, std::string* problem) {
  if (lookAgain_ || !page_ || path_ != path || coarseNowMs() - lookedAtMs_ >= kLookEveryMs) {
    if (!look(path, problem)) return false;
    if (!page_) {
      levels = LineLevels::allReleased();  // missing or empty
      return true;
    }
  }
  // The bytes past the end of the file read as zero within its page: the content ends at
  // the first zero, and nothing but zeros may follow it.
  char bytes[kMaxFileBytes];
  for (std::size_t i = 0; i < kMaxFileBytes; ++i) bytes[i] = static_cast<char>(__atomic_load_n(page_ + i, __ATOMIC_RELAXED));
  std::size_t size = 0;
  while (size < kMaxFileBytes && bytes[size] != '\0') ++size;
  bool ok = size < kMaxFileBytes;
  for (std::size_t i = size; ok && i < kMaxFileBytes; ++i) ok = bytes[i] == '\0';
  if (!ok || !parse(bytes, size, levels)) {
    if (problem) *problem = damagedText(path);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- writes

namespace {

// Writes the levels into the open file. A well-laid-out file gets one atomic byte store
// per changed level through a shared mapping, so a reader sees every line either before or
// after; any other content is overwritten whole and cut to length (never below it).
bool writeInPlace(int fd, const char* path, const char* current, std::size_t size,
                  const LineLevels& wanted, std::string& problem) {
  LineLevels before;
  const bool laidOut = size == kLaidOutBytes && parse(current, size, before) &&
                       before.text() == std::string(current, size);
  if (laidOut) {
    void* page = ::mmap(nullptr, kLaidOutBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) {
      problem = systemError("cannot map", path);
      return false;
    }
    auto* bytes = static_cast<unsigned char*>(page);
    for (int port = 0; port < kPorts; ++port) {
      for (int line = 0; line < kLinesPerPort; ++line) {
        if (wanted.at(port, line) == before.at(port, line)) continue;
        const unsigned char level = wanted.at(port, line) == kPressed ? '0' : '1';
        __atomic_store_n(bytes + offsetOf(port, line), level, __ATOMIC_RELAXED);
      }
    }
    ::munmap(page, kLaidOutBytes);
    return true;
  }
  const std::string content = wanted.text();
  if (::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()) ||
      ::ftruncate(fd, static_cast<off_t>(content.size())) != 0) {
    problem = systemError("cannot write", path);
    return false;
  }
  return true;
}

// Under the lock: the file's current bytes (fd open for writing), or fd -1 when there is none.
struct OpenState {
  int fd = -1;
  char bytes[kMaxFileBytes];
  std::size_t size = 0;
  ~OpenState() {
    if (fd >= 0) ::close(fd);
  }
};

bool openForWriting(const char* path, OpenState& state, std::string& problem) {
  state.fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (state.fd < 0) {
    if (errno == ENOENT) return true;
    problem = systemError("cannot write", path);
    return false;
  }
  const ssize_t got = ::pread(state.fd, state.bytes, sizeof state.bytes, 0);
  if (got < 0) {
    problem = systemError("cannot read", path);
    return false;
  }
  state.size = static_cast<std::size_t>(got);
  return true;
}

}  // namespace

bool updateLevels(const char* path, const std::function<void(LineLevels&)>& change,
                  std::string& problem) {
  WriterLock lock(path);
  if (!lock.held()) {
    problem = lock.problem();
    return false;
  }
  OpenState state;
  if (!openForWriting(path, state, problem)) return false;
  LineLevels levels = LineLevels::allReleased();
  if (state.fd >= 0 && (state.size == sizeof state.bytes || !parse(state.bytes, state.size, levels))) {
    problem = damagedText(path);
    return false;
  }
  change(levels);
  if (state.fd < 0) return replaceFile(path, levels, problem);
  return writeInPlace(state.fd, path, state.bytes, state.size, levels, problem);
}

bool writeLevels(const char* path, const LineLevels& levels, std::string& problem) {
  WriterLock lock(path);
  if (!lock.held()) {
    problem = lock.problem();
    return false;
  }
  OpenState state;
  if (!openForWriting(path, state, problem)) return false;
  if (state.fd < 0) return replaceFile(path, levels, problem);
  return writeInPlace(state.fd, path, state.bytes, state.size, levels, problem);
}

}  // namespace tirra::daqsim
