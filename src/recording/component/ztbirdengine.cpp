#include "recording/component/ztbirdengine.h"

#include <QMetaObject>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/clock.h"
#include "recording/component/audio_devices.h"
#include "recording/component/channel_runtime.h"
#include "recording/component/device_streams.h"
#include "recording/component/file_input.h"
#include "recording/component/recording_worker.h"
#include "recording/component/song_files.h"
#include "recording/component/sound_cache.h"
#include "recording/component/wav_files.h"
#include "recording/component/ztbird.h"

using namespace tirra::rec;

// Everything that exists only while the engine runs. Destroyed in reverse order: the
// worker first (it finishes the files), then the streams, then PortAudio's session.
struct TztBirdEngine::Running {
  std::unique_ptr<AudioSession> session;
  std::vector<TztBird*> birds;  // the birds at the start, in the engine's order
  std::vector<std::unique_ptr<ChannelListener>> listeners;  // one per bird, in the same order
  std::vector<std::unique_ptr<ChannelRuntime>> runtimes;    // likewise
  std::vector<std::unique_ptr<InputSource>> inputs;  // sound devices and file inputs
  std::vector<std::unique_ptr<OutputStream>> outputs;
  std::unique_ptr<RecordingWorker> worker;

  ~Running() {
    worker.reset();
    inputs.clear();
    outputs.clear();
  }
};

TztBirdEngine::TztBirdEngine(QWidget* parent) : QWidget(parent), sounds_(std::make_unique<SoundCache>()) {}

TztBirdEngine::~TztBirdEngine() {
  StopEngine();
  for (TztBird* b : birds_) b->engine_ = nullptr;
}

void TztBirdEngine::addBird(TztBird* bird) {
  if (!bird || birds_.contains(bird)) return;
  if (running_) StopEngine();  // the running set of channels is fixed at start
  birds_.append(bird);
  bird->engine_ = this;
}

void TztBirdEngine::birdDestroyed(TztBird* bird) {
  if (running_) StopEngine();
  birds_.removeAll(bird);
}

namespace {

// The worker's news for a bird control, queued to the window's thread: calls from the
// worker arrive in the order sent, and none once the bird is gone.
class QueuedToBird final : public ChannelListener {
 public:
  explicit QueuedToBird(TztBird* bird) : bird_(bird) {}
  void channelNotification(int code) override {
    TztBird* bird = bird_;
    QMetaObject::invokeMethod(bird, [bird, code] { bird->deliverNotification(code); }, Qt::QueuedConnection);
  }
  void channelMessage(const QString& message) override {
    TztBird* bird = bird_;
    QMetaObject::invokeMethod(bird, [bird, message] { bird->deliverMessage(message); }, Qt::QueuedConnection);
  }
  void channelPlaybackArrival(const PlaybackArrival& a) override {
    TztBird* bird = bird_;
    QMetaObject::invokeMethod(bird, [bird, a] { emit bird->OnBirdPlaybackArrival(bird, a); }, Qt::QueuedConnection);
  }
  void channelFeedback(const FeedbackEvent& e) override {
    TztBird* bird = bird_;
    QMetaObject::invokeMethod(bird, [bird, e] { emit bird->OnBirdFeedback(bird, e); }, Qt::QueuedConnection);
  }

 private:
  TztBird* const bird_;
};

// A channel on a device, with the device's input or output it uses.
struct DeviceMember {
  TztBird* bird;
  ChannelRuntime* rt;
  int channel;
};

struct DeviceUse {
  std::vector<DeviceMember> members;
  bool anyActive = false;
  QString waitingWhy;  // a device that is not listed (or lists no input): why it is waited for
};

// Why a bird records nothing is its input description and the message on its view.
void refuseInput(TztBird* bird, bool active, const QString& why, const QString& message = {}) {
  bird->SetStringValue(StringValue::InputDescription, why);
  if (active) bird->setViewMessage(message.isEmpty() ? why : message);
}

// A file input plays the song files of its path into the channel, whatever the sound
// devices do. Files of a folder that cannot be played are passed over with a notice each.
std::unique_ptr<InputSource> startFileInput(TztBird* bird, ChannelRuntime* rt, bool active) {
  const QString path = bird->GetStringValue(StringValue::InputDevice);
  const std::int32_t gap = bird->GetLongValue(LongValue::InputChannel);
  if (!active) {  // listened to only while its channel is on
    bird->SetStringValue(StringValue::InputDescription, fileInputDescription(path, gap));
    return nullptr;
  }
  const SongList songs = listSongs(path);
  for (const QString& notice : songs.notices) bird->deliverMessage(notice);
  if (!songs.refusal.isEmpty()) {
    refuseInput(bird, active, songs.refusal);
    return nullptr;
  }
  auto input = std::make_unique<FileInput>(path, songs.files, std::clamp(gap, 0, kMaxGapSeconds), &rt->input);
  const QString error = input->start();
  if (!error.isEmpty()) {
    refuseInput(bird, active, QStringLiteral("invalid: the file input cannot start (%1)").arg(error));
    return nullptr;
  }
  bird->SetStringValue(StringValue::InputDescription, fileInputDescription(path, gap));
  rt->hasInput = true;
  return input;
}

}  // namespace

// Which stream serves each channel, as the birds' values and the listed devices give it.
struct TztBirdEngine::Plan {
  QList<AudioDevice> devices;
  std::vector<std::pair<std::size_t, bool>> fileInputs;  // channel (engine's order), active
  std::map<int, DeviceUse> inputUse, outputUse;          // by device index
  std::map<QByteArray, DeviceUse> missingUse;  // devices not listed, waited for by ALSA name
};

// A channel per bird, and what each bird's input and output are: described on the bird,
// refused with the reason, or planned on a device.
TztBirdEngine::Plan TztBirdEngine::plan(Running& run) {
  Plan planned;
  planned.devices = run.session->devices();
  const QList<AudioDevice>& devices = planned.devices;
  const QString unavailable =
      run.session->ok() ? QString()
                        : QStringLiteral("invalid: the sound system cannot start (%1)").arg(run.session->error());

  for (TztBird* bird : birds_) {
    run.birds.push_back(bird);
    run.listeners.push_back(std::make_unique<QueuedToBird>(bird));
    run.runtimes.push_back(std::make_unique<ChannelRuntime>(run.listeners.back().get()));
    ChannelRuntime* rt = run.runtimes.back().get();
    const bool active = bird->recorderSettings().active;
    bird->setViewMessage(QString());

    const QString inModule = bird->GetStringValue(StringValue::InputModule);
    const QString inDevice = bird->GetStringValue(StringValue::InputDevice);
    const std::int32_t inChannel = bird->GetLongValue(LongValue::InputChannel);
    if (isFileInput(inModule)) {
      planned.fileInputs.emplace_back(run.runtimes.size() - 1, active);
    } else if (QString why = unavailable.isEmpty() || isUnsetId(inDevice)
                      ? unusableInputReason(devices, inModule, inDevice, inChannel)
                      : unavailable;
               !why.isEmpty()) {
      // A device that is not there may be plugged in later (or its ALSA definition
      // added), one listed without inputs may be free later (another program records
      // from it): its channels wait for it. Other reasons are the channel's settings.
      const auto listed = findDevice(devices, inModule, inDevice);
      const QByteArray alsaName = unavailable.isEmpty() && (!listed || listed->maxInputs == 0)
                                      ? alsaDeviceName(inModule, inDevice)
                                      : QByteArray();
      if (alsaName.isEmpty()) {
        refuseInput(bird, active, why);
      } else {
        bird->SetStringValue(StringValue::InputDescription, inputDescription(inModule, inDevice, inChannel));
        DeviceUse& use = planned.missingUse[alsaName];
        use.members.push_back({bird, rt, inChannel});
        use.anyActive |= active;
        use.waitingWhy = listed ? QStringLiteral("input device %1 offers no input now").arg(inDevice)
                                : QStringLiteral("input device %1 is not present").arg(inDevice);
      }
    } else {
      bird->SetStringValue(StringValue::InputDescription, inputDescription(inModule, inDevice, inChannel));
      DeviceUse& use = planned.inputUse[findDevice(devices, inModule, inDevice)->index];
      use.members.push_back({bird, rt, inChannel});
      use.anyActive |= active;
    }

    const QString outModule = bird->GetStringValue(StringValue::OutputModule);
    const QString outDevice = bird->GetStringValue(StringValue::OutputDevice);
    const std::int32_t outChannel = bird->GetLongValue(LongValue::OutputChannel);
    if (!isUnsetId(outDevice)) {
      const QString outWhy = unavailable.isEmpty() ? unusableOutputReason(devices, outModule, outDevice, outChannel)
                                                   : unavailable;
      if (!outWhy.isEmpty()) {
        bird->SetStringValue(StringValue::OutputDescription, outWhy);
      } else {
        bird->SetStringValue(StringValue::OutputDescription, outputDescription(outModule, outDevice, outChannel));
        DeviceUse& use = planned.outputUse[findDevice(devices, outModule, outDevice)->index];
        use.members.push_back({bird, rt, outChannel});
      }
    }
  }
  return planned;
}

// The file inputs first, in the birds' order, then one input stream per device that an
// active bird listens to. Inactive birds on the same device are fed too, so that they can
// be switched on while the engine runs. A device that cannot start is opened again every
// few seconds until it records; its channels are told why meanwhile.
void TztBirdEngine::openInputs(Running& run, const Plan& planned) {
  for (const auto& [channel, active] : planned.fileInputs) {
    ChannelRuntime* rt = run.runtimes[channel].get();
    if (auto input = startFileInput(run.birds[channel], rt, active))
      run.inputs.push_back(std::move(input));
  }

  auto listen = [&run](std::unique_ptr<InputStream> stream, const DeviceUse& use, const auto& whyNot) {
    if (const QString error = stream->start(); !error.isEmpty()) stream->keepTrying(whyNot(error), kRetryInputEvery);
    for (const DeviceMember& m : use.members) m.rt->hasInput = true;
    run.inputs.push_back(std::move(stream));
  };
  // A device heard by several channels runs at the shortest period any of them asks.
  auto routesOf = [](const DeviceUse& use, int& channels, unsigned long& period) {
    channels = 1;
    period = kFramesPerBuffer;
    std::vector<InputStream::Route> routes;
    for (const DeviceMember& m : use.members) {
      channels = std::max(channels, m.channel + 1);
      routes.push_back({&m.rt->input, m.channel, &m.rt->feedback, &m.rt->arrivals});
      const std::int32_t asked = m.bird->GetLongValue(LongValue::InputPeriod);
      if (asked > 0) period = std::min(period, static_cast<unsigned long>(asked));
    }
    return routes;
  };
  for (const auto& [device, use] : planned.inputUse) {
    if (!use.anyActive) continue;
    int channels = 1;
    unsigned long period = kFramesPerBuffer;
    auto routes = routesOf(use, channels, period);
    const TztBird* first = use.members.front().bird;
    const QString label = findDevice(planned.devices, first->GetStringValue(StringValue::InputModule),
                                     first->GetStringValue(StringValue::InputDevice))->label();
    listen(std::make_unique<InputStream>(device, channels, std::move(routes), period), use,
           [&](const QString& error) { return QStringLiteral("%1 cannot record (%2)").arg(label, error); });
  }
  for (const auto& [alsaName, use] : planned.missingUse) {
    if (!use.anyActive) continue;
    int channels = 1;
    unsigned long period = kFramesPerBuffer;
    auto routes = routesOf(use, channels, period);
    listen(std::make_unique<InputStream>(alsaName, channels, std::move(routes), period), use,
           [&](const QString&) { return use.waitingWhy; });
  }
}

// One output stream per device that plays for some bird; it runs while recording runs.
void TztBirdEngine::openOutputs(Running& run, const Plan& planned) {
  for (const auto& [device, use] : planned.outputUse) {
    int channels = 1;
    std::vector<OutputStream::Route> routes;
    // A device played by several channels runs at the shortest period any of them asks.
    unsigned long period = 0;
    for (const DeviceMember& m : use.members) {
      channels = std::max(channels, m.channel + 1);
      routes.push_back({&m.rt->playback, m.channel, &m.rt->feedback, &m.rt->arrivals});
      const std::int32_t asked = m.bird->GetLongValue(LongValue::OutputPeriod);
      const unsigned long frames = asked > 0 ? static_cast<unsigned long>(asked) : kOutputFramesPerBuffer;
      period = period == 0 ? frames : std::min(period, frames);
    }
    auto stream = std::make_unique<OutputStream>(device, channels, std::move(routes), period);
    const QString error = stream->open();
    if (!error.isEmpty()) {
      for (const DeviceMember& m : use.members)
        m.bird->SetStringValue(StringValue::OutputDescription, QStringLiteral("invalid: the output cannot open (%1)").arg(error));
      continue;
    }
    for (const DeviceMember& m : use.members) m.rt->outputStream = static_cast<int>(run.outputs.size());
    run.outputs.push_back(std::move(stream));
  }
}

// The birds' values at start, then the worker; the birds' views follow their channels
// from then on.
void TztBirdEngine::startWorker(Running& run) {
  std::vector<ChannelRuntime*> channels;
  for (std::size_t i = 0; i < run.runtimes.size(); ++i) {
    ChannelRuntime* rt = run.runtimes[i].get();
    TztBird* bird = run.birds[i];
    rt->post(bird->configurationCommand());
    if (bird->recordingHeld()) {  // before any sound: a held channel records nothing
      ChannelCommand c;
      c.kind = ChannelCommand::Kind::Hold;
      c.value = 1;
      rt->post(std::move(c));
      bird->setViewMessage(bird->heldWhy_);
    }
    if (bird->GetLongValue(LongValue::Suspend) != Suspend::Resume) {
      ChannelCommand c;
      c.kind = ChannelCommand::Kind::Suspend;
      c.value = Suspend::Pause;
      rt->post(std::move(c));
    }
    channels.push_back(rt);
  }
  std::vector<InputSource*> inputs;
  for (auto& s : run.inputs) inputs.push_back(s.get());
  std::vector<OutputStream*> outputs;
  for (auto& s : run.outputs) outputs.push_back(s.get());
  run.worker = std::make_unique<RecordingWorker>(channels, inputs, outputs, sounds_.get(), tirra::now());
  run.worker->start();

  for (std::size_t i = 0; i < run.runtimes.size(); ++i)
    run.birds[i]->attachRuntime(run.runtimes[i].get());
}

long TztBirdEngine::StartEngine() {
  if (running_) return 1;
  auto run = std::make_unique<Running>();
  run->session = std::make_unique<AudioSession>();
  const Plan planned = plan(*run);
  openInputs(*run, planned);
  openOutputs(*run, planned);
  startWorker(*run);
  run_ = std::move(run);
  running_ = true;
  return 0;
}

const OutputStream* TztBirdEngine::outputOf(const TztBird* bird) const {
  if (!run_) return nullptr;
  for (std::size_t i = 0; i < run_->birds.size(); ++i) {
    if (run_->birds[i] != bird) continue;
    const int o = run_->runtimes[i]->outputStream;
    return o >= 0 && o < static_cast<int>(run_->outputs.size()) ? run_->outputs[o].get() : nullptr;
  }
  return nullptr;
}

unsigned long TztBirdEngine::outputPeriod(const TztBird* bird) const {
  const OutputStream* s = outputOf(bird);
  return s ? s->framesPerBuffer() : 0;
}

double TztBirdEngine::outputDeviceLatencyMs(const TztBird* bird) const {
  const OutputStream* s = outputOf(bird);
  if (!s) return 0;
  return std::chrono::duration<double, std::milli>(s->latency()).count() - 1000.0 * s->framesPerCallback() / kSampleRate;
}

std::uint64_t TztBirdEngine::outputUnderflows(const TztBird* bird) const {
  const OutputStream* s = outputOf(bird);
  return s ? s->underflows() : 0;
}

long TztBirdEngine::StopEngine() {
  if (!running_) return 0;
  running_ = false;
  // The worker stops the inputs, writes what they delivered and closes every file.
  run_->worker->stop();
  for (TztBird* bird : run_->birds) bird->detachRuntime();
  run_.reset();
  return 0;
}
