// A playback device for ALSA that behaves like a sound card in time and writes what it
// plays to a file (a pipe, for the benchmarks that time the first sample heard).
//
// The card plays from the moment it is started at the stream's rate by the clock: its
// position is the frames the time since the start allows, so the frames it was given wait
// in its buffer exactly as long as on a card, and each is written to the file only when
// its time comes (within half a millisecond). It wakes its user once per period, as a
// card's interrupt does. A card whose clock passes the frames it was given has run out
// (an underrun): it says so as a card does, and its user starts it again.
//
// TIRRA_CARD_RUN_OUT_AT_MS=N in the environment of the program that opens it makes the
// card run out once, N ms after its first start, as if its user had been held back for a
// whole buffer (a stalled machine): what a test needs to see an underrun told.
//
// Loaded by ALSA from the configuration (tests/recording/component/birdbox-realtime.conf.in):
//   pcm_type.tirracard { lib "/path/libasound_module_pcm_tirracard.so" }
//   pcm.NAME { type tirracard  file "/path/to/output" }
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Card {
  snd_pcm_ioplug_t io{};
  int outFd = -1;
  int timerFd = -1;
  std::size_t frameBytes = 0;

  std::mutex mutex;
  bool running = false;
  std::int64_t startNs = 0;      // when frame 0 of this run was (or would have been) played
  std::uint64_t given = 0;       // frames handed to the card since the start
  std::uint64_t played = 0;      // frames played since the start
  bool ranOut = false;           // the clock passed the frames given
  std::int64_t runOutAtNs = -1;  // when to run out once (TIRRA_CARD_RUN_OUT_AT_MS), -1 never
  std::int64_t firstStartNs = -1;
  std::deque<char> waiting;      // frames given and not yet played, in order

  std::atomic<bool> open{true};
  std::thread writer;

  // Frames the clock allows by now, at most those given (the card has run out when its
  // clock passes them). Called with the lock held.
  std::uint64_t playedByNow(std::int64_t now) {
    if (!running) return played;
    if (runOutAtNs >= 0 && now - firstStartNs >= runOutAtNs) {
      // Held back for a buffer and a period: the clock moves on as if that time had passed.
      runOutAtNs = -1;
      startNs -= static_cast<std::int64_t>((io.buffer_size + io.period_size) * 1'000'000'000 / io.rate);
    }
    const std::uint64_t byClock =
        static_cast<std::uint64_t>((now - startNs) * static_cast<std::int64_t>(io.rate) / 1'000'000'000);
    if (byClock > given) {
      ranOut = true;
      return given;
    }
    return byClock;
  }

  // Writes the frames whose time has come.
  void playDue() {
    std::vector<char> out;
    {
      std::lock_guard lock(mutex);
      const std::uint64_t now = playedByNow(nowNs());
      if (now > played) {
        const std::size_t bytes = static_cast<std::size_t>(now - played) * frameBytes;
        out.assign(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(std::min(bytes, waiting.size())));
        waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(out.size()));
        played = now;
      }
    }
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = ::write(outFd, out.data() + done, out.size() - done);
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        break;  // nobody reads: what is played is lost, as from a card with no speaker
      }
      done += static_cast<std::size_t>(n);
    }
  }

  void runWriter() {
    while (open.load()) {
      const timespec half{0, 500'000};
      nanosleep(&half, nullptr);
      playDue();
    }
  }

  void armTimer(bool on) {
    itimerspec t{};
    if (on) {
      const std::int64_t period = static_cast<std::int64_t>(io.period_size) * 1'000'000'000 / io.rate;
      t.it_interval = {static_cast<time_t>(period / 1'000'000'000), static_cast<long>(period % 1'000'000'000)};
      t.it_value = t.it_interval;
    }
    timerfd_settime(timerFd, 0, &t, nullptr);
  }
};

Card* cardOf(snd_pcm_ioplug_t* io) { return static_cast<Card*>(io->private_data); }

int cardStart(snd_pcm_ioplug_t* io) {
  Card* c = cardOf(io);
  {
    std::lock_guard lock(c->mutex);
    c->running = true;
    c->ranOut = false;
    c->startNs = nowNs();
    if (c->firstStartNs < 0) c->firstStartNs = c->startNs;
    c->played = 0;
  }
  c->armTimer(true);
  return 0;
}

int cardStop(snd_pcm_ioplug_t* io) {
  Card* c = cardOf(io);
  c->armTimer(false);
  std::lock_guard lock(c->mutex);
  c->running = false;
  c->waiting.clear();
  return 0;
}

int cardPrepare(snd_pcm_ioplug_t* io) {
  Card* c = cardOf(io);
  c->frameBytes = static_cast<std::size_t>(io->channels) * 2;
  std::lock_guard lock(c->mutex);
  c->running = false;
  c->ranOut = false;
  c->given = c->played = 0;
  c->waiting.clear();
  return 0;
}

snd_pcm_sframes_t cardPointer(snd_pcm_ioplug_t* io) {
  Card* c = cardOf(io);
  std::lock_guard lock(c->mutex);
  const std::uint64_t played = c->playedByNow(nowNs());
  if (c->ranOut) return -EPIPE;
  return static_cast<snd_pcm_sframes_t>(played % io->buffer_size);
}

snd_pcm_sframes_t cardTransfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas, snd_pcm_uframes_t offset,
                               snd_pcm_uframes_t size) {
  Card* c = cardOf(io);
  const char* from = static_cast<const char*>(areas[0].addr) + (areas[0].first + areas[0].step * offset) / 8;
  std::lock_guard lock(c->mutex);
  c->waiting.insert(c->waiting.end(), from, from + size * c->frameBytes);
  c->given += size;
  return static_cast<snd_pcm_sframes_t>(size);
}

// Woken by the period timer: ready when a period's room is free.
int cardPollRevents(snd_pcm_ioplug_t* io, struct pollfd* pfd, unsigned int nfds, unsigned short* revents) {
  Card* c = cardOf(io);
  std::uint64_t expirations = 0;
  if (nfds > 0 && (pfd[0].revents & POLLIN)) (void)!::read(c->timerFd, &expirations, sizeof expirations);
  std::lock_guard lock(c->mutex);
  const std::uint64_t inBuffer = c->given - c->playedByNow(nowNs());
  const bool room = !c->running || io->buffer_size - inBuffer >= io->period_size;
  *revents = room ? POLLOUT : 0;
  return 0;
}

int cardDelay(snd_pcm_ioplug_t* io, snd_pcm_sframes_t* delay) {
  Card* c = cardOf(io);
  std::lock_guard lock(c->mutex);
  *delay = static_cast<snd_pcm_sframes_t>(c->given - c->playedByNow(nowNs()));
  return 0;
}

int cardClose(snd_pcm_ioplug_t* io) {
  Card* c = cardOf(io);
  c->open.store(false);
  if (c->writer.joinable()) c->writer.join();
  if (c->outFd >= 0) ::close(c->outFd);
  if (c->timerFd >= 0) ::close(c->timerFd);
  delete c;
  return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
  snd_pcm_ioplug_callback_t cb{};
  cb.start = cardStart;
  cb.stop = cardStop;
  cb.pointer = cardPointer;
  cb.transfer = cardTransfer;
  cb.close = cardClose;
  cb.prepare = cardPrepare;
  cb.poll_revents = cardPollRevents;
  cb.delay = cardDelay;
  return cb;
}();

int setConstraints(snd_pcm_ioplug_t* io) {
  const unsigned int access[] = {SND_PCM_ACCESS_RW_INTERLEAVED, SND_PCM_ACCESS_MMAP_INTERLEAVED};
  const unsigned int formats[] = {SND_PCM_FORMAT_S16_LE};
  int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 2, access);
  if (err >= 0) err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 1, formats);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 32);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 8000, 192000);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 64 * 1024);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
  if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_BUFFER_BYTES, 128, 1024 * 1024);
  return err;
}

}  // namespace

extern "C" {

SND_PCM_PLUGIN_DEFINE_FUNC(tirracard) {
  (void)root;
  std::string file;
  snd_config_iterator_t i, next;
  snd_config_for_each(i, next, conf) {
    snd_config_t* n = snd_config_iterator_entry(i);
    const char* id = nullptr;
    if (snd_config_get_id(n, &id) < 0) continue;
    if (!std::strcmp(id, "comment") || !std::strcmp(id, "type") || !std::strcmp(id, "hint")) continue;
    if (!std::strcmp(id, "file")) {
      const char* value = nullptr;
      if (snd_config_get_string(n, &value) < 0) return -EINVAL;
      file = value;
      continue;
    }
    SNDERR("Unknown field %s", id);
    return -EINVAL;
  }
  if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;  // a card for playback only
  if (file.empty()) {
    SNDERR("file is not set");
    return -EINVAL;
  }

  Card* c = new Card;
  if (const char* at = getenv("TIRRA_CARD_RUN_OUT_AT_MS")) c->runOutAtNs = std::int64_t(atol(at)) * 1'000'000;
  c->outFd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  c->timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (c->outFd < 0 || c->timerFd < 0) {
    const int err = -errno;
    if (c->outFd >= 0) ::close(c->outFd);
    if (c->timerFd >= 0) ::close(c->timerFd);
    delete c;
    return err;
  }
  c->io.version = SND_PCM_IOPLUG_VERSION;
  c->io.name = "Tirra real-time test card";
  c->io.flags = SND_PCM_IOPLUG_FLAG_MONOTONIC;
  c->io.callback = &kCallbacks;
  c->io.private_data = c;
  c->io.poll_fd = c->timerFd;
  c->io.poll_events = POLLIN;
  c->io.mmap_rw = 0;
  int err = snd_pcm_ioplug_create(&c->io, name, stream, mode);
  if (err < 0) {
    ::close(c->outFd);
    ::close(c->timerFd);
    delete c;
    return err;
  }
  err = setConstraints(&c->io);
  if (err < 0) {
    snd_pcm_ioplug_delete(&c->io);  // closes through cardClose
    return err;
  }
  c->writer = std::thread([c] { c->runWriter(); });
  *pcmp = c->io.pcm;
  return 0;
}

SND_PCM_PLUGIN_SYMBOL(tirracard)

}  // extern "C"
