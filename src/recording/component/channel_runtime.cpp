/*
 * Moves sounds, commands and view data between threads that must not hold each other up. A sound
 * goes in through an atomic pointer, is mixed by render and comes back through a ring, so its
 * memory is freed outside the callback. Commands collect in a list under a mutex, with an atomic
 * flag that lets the worker skip the lock when there are none. Status and columns travel the other
 * way under the same mutex.
 */
#include "recording/component/channel_runtime.h"

#include <algorithm>

namespace tirra::rec {

namespace {
// Columns waiting for the view; older ones are dropped when it does not collect them.
constexpr std::size_t kColumnsKept = 8192;
}  // namespace

PlaybackSlot::~PlaybackSlot() {
  for (PlaybackItem* p : takeAllStopped()) delete p;
}

// Touches current_, which otherwise belongs to the callback, so the stream must have stopped
// first. The caller then owns the items returned.
std::vector<PlaybackItem*> PlaybackSlot::takeAllStopped() {
  std::vector<PlaybackItem*> out;
  if (PlaybackItem* p = pending_.exchange(nullptr)) out.push_back(p);
  if (current_) out.push_back(current_);
  current_ = nullptr;
  while (PlaybackItem* p = takeDone()) out.push_back(p);
  return out;
}

void PlaybackSlot::render(float* dst, std::size_t frames, std::size_t stride, double leaves, ArrivalWatch* watch) {
  if (PlaybackItem* next = pending_.exchange(nullptr, std::memory_order_acq_rel)) {
    if (current_) {
      current_->replaced = true;
      done_.push(&current_, 1);
    }
    current_ = next;
    if (watch && next->id) watch->started(ArrivalWatch::Kind::Playback, next->id, leaves);
  }
  if (!current_) return;
  const std::vector<float>& sound = *current_->samples;
  // With 100 samples left and 256 frames asked, n is 100; the other frames of dst stay as they
  // were.
  const std::size_t n = std::min(frames, sound.size() - current_->pos);
  const float* src = sound.data() + current_->pos;
  const float gain = current_->gain;
  for (std::size_t i = 0; i < n; ++i) dst[i * stride] += src[i] * gain;
  current_->pos += n;
  // Finished: hand it back. Should the return ring be full, try again next time.
  if (current_->pos == sound.size() && done_.push(&current_, 1)) current_ = nullptr;
}

void FeedbackLane::install(std::shared_ptr<FeedbackArm> arm) {
  std::lock_guard<std::mutex> lock(mutex_);
  arm_.store(arm.get(), std::memory_order_release);
  if (arm) kept_.push_back(std::move(arm));
}

ChannelRuntime::ChannelRuntime(ChannelListener* l) : listener(l) {}

void ChannelRuntime::post(ChannelCommand command) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.push_back(std::move(command));
    // Set under the mutex together with the list, so takeCommands cannot clear the flag for a
    // command it has not taken.
    commandsWaiting_.store(true, std::memory_order_release);
  }
  if (Wakeup* w = wake_.load(std::memory_order_acquire)) w->notify();
}

void ChannelRuntime::wakeWorker(Wakeup* w) {
  wake_.store(w, std::memory_order_release);
  input.wakeReader(w);
  playback.wakeWorker(w);
}

ChannelStatus ChannelRuntime::status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

std::vector<WaveColumn> ChannelRuntime::takeColumns() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<WaveColumn> out(columns_.begin(), columns_.end());
  columns_.clear();
  return out;
}

std::vector<ChannelCommand> ChannelRuntime::takeCommands() {
  // Most passes find none: they take no lock and make no list.
  if (!commandsWaiting_.load(std::memory_order_acquire)) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ChannelCommand> out;
  out.swap(commands_);
  commandsWaiting_.store(false, std::memory_order_release);
  return out;
}

void ChannelRuntime::publish(const ChannelStatus& s, const std::vector<WaveColumn>& newColumns) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = s;
  // With 8000 columns waiting and 300 new ones, the oldest 108 go.
  columns_.insert(columns_.end(), newColumns.begin(), newColumns.end());
  while (columns_.size() > kColumnsKept) columns_.pop_front();
}

}  // namespace tirra::rec
