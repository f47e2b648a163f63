#include "recording/component/device_streams.h"

#include <alsa/asoundlib.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/real_time.h"
#include "recording/component/audio_devices.h"
#include "recording/component/wav_files.h"

namespace tirra::rec {

namespace {
QString paText(PaError e) { return QString::fromUtf8(Pa_GetErrorText(e)); }
std::int64_t ticks(InputStream::Clock::time_point t) { return t.time_since_epoch().count(); }
InputStream::Clock::time_point fromTicks(std::int64_t n) {
  return InputStream::Clock::time_point(InputStream::Clock::duration(n));
}
// PortAudio keeps its open streams in one list: opening and closing are done one at a time.
std::mutex g_openClose;
}  // namespace

// What the callback and a revival share with the stream. It lives as long as any of them
// needs it: a revival left behind by stop() keeps it.
struct InputStream::Shared {
  int device;
  QByteArray alsaName;  // for a device opened by name
  int channels;
  unsigned long framesPerBuffer = kFramesPerBuffer;
  std::vector<Route> routes;
  std::atomic<std::int64_t> lastBuffer{0};  // steady clock ticks
  std::atomic<std::uint64_t> overflows{0};
  std::atomic<bool> detached{false};        // the rings may be gone: deliver nothing
  std::atomic<bool> running{false};         // stream is open, started and watched

  std::mutex mutex;  // the fields below
  std::condition_variable wake;
  PaStream* stream = nullptr;
  bool cancel = false;
  bool threadDone = true;
  std::thread thread;
  QString startFailure;  // kept while a failed start is tried again

  // probeFirst: the device is first opened through ALSA alone, and PortAudio only tries
  // it once that works. A device that stays away is then tried every few seconds for
  // months without PortAudio's complaints on stderr at every try.
  QString openAndStart(PaStream** out, bool probeFirst);
  QByteArray probeName;  // the device's ALSA name, empty when it is not an ALSA device
};

struct StreamCallbacks {
  // Splits interleaved frames into the channels' rings. A ring that is full drops the
  // block (and counts it) rather than wait.
  static int input(const void* in, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                   PaStreamCallbackFlags flags, void* user) {
    auto* s = static_cast<InputStream::Shared*>(user);
    if (s->detached.load(std::memory_order_acquire)) return paAbort;
    tirra::raiseRealTimeOnce(tirra::kSoundThreadPriority);  // above the worker it wakes
    s->lastBuffer.store(ticks(InputStream::Clock::now()), std::memory_order_release);
    if (flags & paInputOverflow) s->overflows.fetch_add(1, std::memory_order_relaxed);
    const auto* src = static_cast<const std::int16_t*>(in);
    if (!src) return paContinue;
    // The worker is woken once for the whole buffer, not once per channel: woken by the
    // first ring it would take that one alone and sleep again before the others are in.
    const auto stride = static_cast<std::size_t>(s->channels);
    for (const InputStream::Route& r : s->routes)
      r.ring->pushStrided(src + r.channel, frames, stride, false);
    // The detectors after the rings: recording never waits for them.
    const double taken = time ? time->inputBufferAdcTime : 0.0;
    for (const InputStream::Route& r : s->routes) {
      if (FeedbackArm* arm = r.feedback ? r.feedback->arm() : nullptr) arm->feedInput(src + r.channel, frames, stride, taken);
      if (r.arrivals) r.arrivals->feed(src + r.channel, frames, stride, taken);
    }
    if (!s->routes.empty()) s->routes.back().ring->wake();
    return paContinue;
  }

  static int output(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                    PaStreamCallbackFlags flags, void* user) {
    auto* s = static_cast<OutputStream*>(user);
    tirra::raiseRealTimeOnce(tirra::kSoundThreadPriority);  // above the worker that starts sounds
    if (flags & paOutputUnderflow) s->underflows_.fetch_add(1, std::memory_order_relaxed);
    auto* dst = static_cast<std::int16_t*>(out);
    const auto channels = static_cast<std::size_t>(s->channels_);
    const std::size_t capacity = s->mix_.size() / channels;
    // When this buffer's first frame leaves the device; 0 when the sound system does not say.
    double leaves = time ? time->outputBufferDacTime : 0.0;
    while (frames > 0) {
      const std::size_t n = std::min<std::size_t>(frames, capacity);
      float* mix = s->mix_.data();
      std::fill(mix, mix + n * channels, 0.0f);
      for (const OutputStream::Route& r : s->routes_) {
        r.slot->render(mix + r.channel, n, channels, leaves, r.arrivals);
        if (FeedbackArm* arm = r.feedback ? r.feedback->arm() : nullptr)
          arm->renderAnswer(mix + r.channel, n, channels, leaves, r.arrivals);
      }
      if (leaves > 0) leaves += double(n) / kSampleRate;
      for (std::size_t i = 0; i < n * channels; ++i) {
        const float v = std::clamp(mix[i] * 32768.0f, -32768.0f, 32767.0f);
        dst[i] = static_cast<std::int16_t>(std::lrint(v));
      }
      dst += n * channels;
      frames -= n;
    }
    return paContinue;
  }
};

// ---------------------------------------------------------------- input

namespace {
// How long stop() waits for a device to let go before leaving it to its thread.
constexpr auto kStopWait = std::chrono::seconds(3);
// The device buffer asked of a device opened by name (PortAudio knows no default for it):
// as generous as the listed devices' high latency.
constexpr double kNamedDeviceLatency = 0.1;
}  // namespace

QString InputStream::Shared::openAndStart(PaStream** out, bool probeFirst) {
  *out = nullptr;
  PaStreamParameters p{};
  PaAlsaStreamInfo byName;
  if (probeFirst && !probeName.isEmpty()) {
    snd_pcm_t* probe = nullptr;
    std::lock_guard<std::mutex> lock(g_openClose);
    if (const int e = snd_pcm_open(&probe, probeName.constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK); e < 0)
      return QString::fromUtf8(snd_strerror(e));
    snd_pcm_close(probe);
  }
  if (device == paUseHostApiSpecificDeviceSpecification) {
    PaAlsa_InitializeStreamInfo(&byName);
    byName.deviceString = alsaName.constData();
    p.hostApiSpecificStreamInfo = &byName;
    p.suggestedLatency = kNamedDeviceLatency;
  } else {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
    if (!info) return QStringLiteral("the device is gone");
    // A generous device buffer: months of recording must not lose sound to a busy moment.
    p.suggestedLatency = info->defaultHighInputLatency;
  }
  // A channel answering its song hears each period as soon as it is taken: the device
  // hands over short periods and holds little back.
  if (framesPerBuffer < kFramesPerBuffer) p.suggestedLatency = 2.0 * double(framesPerBuffer) / kSampleRate;
  p.device = device;
  p.channelCount = channels;
  p.sampleFormat = paInt16;
  PaStream* stream = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_openClose);
    const PaError e = Pa_OpenStream(&stream, &p, nullptr, kSampleRate, framesPerBuffer,
                                    paClipOff | paDitherOff, &StreamCallbacks::input, this);
    if (e != paNoError) return paText(e);
  }
  // Short periods are taken at a real-time priority where the system allows it, as the
  // outputs' are: a busy machine would otherwise make the answer late.
  if (framesPerBuffer < kFramesPerBuffer) {
    const PaDeviceInfo* info = device == paUseHostApiSpecificDeviceSpecification ? nullptr : Pa_GetDeviceInfo(device);
    const PaHostApiInfo* api = info ? Pa_GetHostApiInfo(info->hostApi) : nullptr;
    if (!info || (api && api->type == paALSA)) PaAlsa_EnableRealtimeScheduling(stream, 1);
  }
  lastBuffer.store(ticks(Clock::now()));
  const PaError e = Pa_StartStream(stream);
  if (e != paNoError) {
    std::lock_guard<std::mutex> lock(g_openClose);
    Pa_CloseStream(stream);
    return paText(e);
  }
  *out = stream;
  return {};
}

namespace {

// Ends a stream on the calling thread; may block as long as its device hangs.
void closeStream(PaStream* stream, bool drain) {
  if (!stream) return;
  if (drain)
    Pa_StopStream(stream);
  else
    Pa_AbortStream(stream);
  std::lock_guard<std::mutex> lock(g_openClose);
  Pa_CloseStream(stream);
}

// The thread of a revival, or of a stop: ends the old stream, then (reviving) opens the
// device again until it runs or the revival is cancelled.
void reviveOrClose(std::shared_ptr<InputStream::Shared> s, PaStream* old, bool drain, bool revive,
                   std::chrono::milliseconds retryEvery) {
  AudioSession keep;  // PortAudio stays up while this thread may still use it
  closeStream(old, drain);
  std::unique_lock<std::mutex> lock(s->mutex);
  while (revive && !s->cancel) {
    lock.unlock();
    PaStream* stream = nullptr;
    const QString error = s->openAndStart(&stream, true);
    lock.lock();
    if (error.isEmpty()) {
      if (s->cancel) {  // stopped meanwhile: the new stream is not wanted
        lock.unlock();
        closeStream(stream, false);
        lock.lock();
        break;
      }
      s->stream = stream;
      s->running.store(true, std::memory_order_release);
      break;
    }
    s->wake.wait_for(lock, retryEvery, [&] { return s->cancel; });
  }
  s->threadDone = true;
  s->wake.notify_all();
}

}  // namespace

InputStream::InputStream(int device, int channels, std::vector<Route> routes, unsigned long framesPerBuffer)
    : shared_(std::make_shared<Shared>()) {
  shared_->device = device;
  shared_->framesPerBuffer = framesPerBuffer;
  shared_->channels = channels;
  shared_->routes = std::move(routes);
  if (const PaDeviceInfo* info = device >= 0 ? Pa_GetDeviceInfo(device) : nullptr) {
    const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
    shared_->probeName = alsaDeviceName(api ? QString::fromUtf8(api->name) : QString(), QString::fromUtf8(info->name));
  }
}

InputStream::InputStream(QByteArray alsaName, int channels, std::vector<Route> routes, unsigned long framesPerBuffer)
    : InputStream(paUseHostApiSpecificDeviceSpecification, channels, std::move(routes), framesPerBuffer) {
  shared_->alsaName = alsaName;
  shared_->probeName = std::move(alsaName);
}

InputStream::~InputStream() { stop(); }

QString InputStream::start() {
  PaStream* stream = nullptr;
  const QString error = shared_->openAndStart(&stream, shared_->device == paUseHostApiSpecificDeviceSpecification);
  if (!error.isEmpty()) return error;
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->stream = stream;
  shared_->running.store(true, std::memory_order_release);
  return {};
}

void InputStream::keepTrying(const QString& why, std::chrono::milliseconds retryEvery) {
  Shared& s = *shared_;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.running.load() || !s.threadDone) return;
  if (s.thread.joinable()) s.thread.join();
  s.startFailure = why;
  s.cancel = false;
  s.threadDone = false;
  s.thread = std::thread(reviveOrClose, shared_, nullptr, false, true, retryEvery);
}

QString InputStream::waitingSinceStart() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->running.load() ? QString() : shared_->startFailure;
}

void InputStream::stop() {
  Shared& s = *shared_;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.threadDone && s.thread.joinable()) s.thread.join();
  if (!s.threadDone && !s.thread.joinable()) return;  // left to its thread already
  if (s.threadDone) {
    if (!s.stream) return;
    // A stream that delivers is stopped on a thread of its own too: its device may
    // hang in this very moment.
    PaStream* old = s.stream;
    s.stream = nullptr;
    s.running.store(false);
    s.cancel = true;
    s.threadDone = false;
    s.thread = std::thread(reviveOrClose, shared_, old, true, false, std::chrono::milliseconds(0));
  }
  s.cancel = true;
  s.wake.notify_all();
  if (s.wake.wait_for(lock, kStopWait, [&] { return s.threadDone; })) {
    lock.unlock();
    s.thread.join();
    return;
  }
  // The device does not let go. Its thread keeps what it needs; the rings this stream
  // fed may go away, so nothing more is delivered into them.
  s.detached.store(true, std::memory_order_release);
  s.thread.detach();
}

QString InputStream::failure(Clock::time_point now, std::chrono::milliseconds stallAfter) const {
  Shared& s = *shared_;
  if (!s.running.load(std::memory_order_acquire)) return {};
  const PaError active = Pa_IsStreamActive(s.stream);
  if (active != 1)
    return active < 0 ? QStringLiteral("the stream failed (%1)").arg(paText(active))
                      : QStringLiteral("the device stopped the stream");
  const auto silentFor = now - lastBuffer();
  if (silentFor > stallAfter)
    return QStringLiteral("no sound from the device for more than %1 s")
        .arg(std::chrono::duration<double>(stallAfter).count(), 0, 'g', 2);
  return {};
}

void InputStream::beginRevival(std::chrono::milliseconds retryEvery) {
  Shared& s = *shared_;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.running.load() || !s.threadDone) return;
  if (s.thread.joinable()) s.thread.join();
  PaStream* old = s.stream;
  s.stream = nullptr;
  s.running.store(false);
  s.cancel = false;
  s.threadDone = false;
  s.thread = std::thread(reviveOrClose, shared_, old, false, true, retryEvery);
}

bool InputStream::revived() {
  Shared& s = *shared_;
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.threadDone || !s.running.load()) return false;
  if (s.thread.joinable()) s.thread.join();
  return true;
}

InputStream::Clock::time_point InputStream::lastBuffer() const {
  return fromTicks(shared_->lastBuffer.load(std::memory_order_acquire));
}

bool InputStream::feeds(const SpscRing<std::int16_t>* ring) const {
  for (const Route& r : shared_->routes)
    if (r.ring == ring) return true;
  return false;
}

std::uint64_t InputStream::overflows() const { return shared_->overflows.load(std::memory_order_relaxed); }

// ---------------------------------------------------------------- output

OutputStream::OutputStream(int device, int channels, std::vector<Route> routes, unsigned long framesPerBuffer)
    : device_(device), channels_(channels), framesPerBuffer_(framesPerBuffer), routes_(std::move(routes)) {
  mix_.assign(static_cast<std::size_t>(framesPerBuffer_) * static_cast<std::size_t>(channels_), 0.0f);
}

OutputStream::~OutputStream() {
  stop();
  if (stream_) Pa_CloseStream(stream_);
}

QString OutputStream::open() {
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device_);
  if (!info) return QStringLiteral("the device is gone");
  PaStreamParameters p{};
  p.device = device_;
  p.channelCount = channels_;
  p.sampleFormat = paInt16;
  // The device holds one period in all, in two halves: while one half plays the callback
  // mixes the other, and nothing more waits ahead of a sound. (PortAudio adds the half
  // being mixed to the latency asked.)
  p.suggestedLatency = double(framesPerCallback()) / kSampleRate;
  const PaError e = Pa_OpenStream(&stream_, nullptr, &p, kSampleRate, framesPerCallback(),
                                  paClipOff | paDitherOff, &StreamCallbacks::output, this);
  if (e != paNoError) {
    stream_ = nullptr;
    return paText(e);
  }
  // Half a period is all the device holds beyond the half it plays: the callback's thread
  // asks for a real-time priority where the system allows it, so that a busy machine does
  // not make it late (without it the stream still plays, with gaps under load).
  const PaHostApiInfo* api = Pa_GetHostApiInfo(info->hostApi);
  if (api && api->type == paALSA) PaAlsa_EnableRealtimeScheduling(stream_, 1);
  return {};
}

QString OutputStream::start() {
  if (!stream_) return QStringLiteral("the stream is not open");
  if (running_) return {};
  const PaError e = Pa_StartStream(stream_);
  if (e != paNoError) return paText(e);
  running_ = true;
  const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
  const double seconds = (info ? info->outputLatency : 0.0) + double(framesPerCallback()) / kSampleRate;
  latency_ = std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
  return {};
}

QString OutputStream::restartUnlessActive() {
  if (running_ && stream_ && Pa_IsStreamActive(stream_) == 1) return {};
  stop();
  return start();
}

void OutputStream::stop() {
  // Pa_StopStream lets what is queued play out before it returns.
  if (stream_ && running_) Pa_StopStream(stream_);
  running_ = false;
}

}  // namespace tirra::rec
