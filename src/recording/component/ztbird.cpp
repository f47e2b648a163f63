#include "recording/component/ztbird.h"

#include <QMetaObject>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/paths.h"
#include "platform/prompts.h"
#include "recording/component/audio_devices.h"
#include "recording/component/setup_dialog.h"
#include "recording/component/wav_files.h"
#include "recording/component/ztbirdengine.h"

using tirra::rec::ChannelCommand;
using tirra::rec::Epoch;
using tirra::rec::FloatValue;
using tirra::rec::LongValue;
using tirra::rec::Notification;
using tirra::rec::RecorderSettings;
using tirra::rec::StringValue;
using tirra::rec::Suspend;

namespace {
// The views redraw at this rate while the engine runs.
constexpr int kFrameMs = 40;


bool affectsRecorderLong(int id) {
  switch (id) {
    case LongValue::State:
    case LongValue::Threshold:
    case LongValue::PostThresholdMs:
    case LongValue::MaxDurationMs:
    case LongValue::PeaksToKeep:
    case LongValue::HighPassFilter:
    case LongValue::PeakTrigger:
    case LongValue::DisplaySpeed:
    case LongValue::DisplayType:
    case LongValue::PrebufferSamples:
      return true;
    default:
      return false;
  }
}
bool affectsRecorderString(int id) {
  switch (id) {
    case StringValue::Letter:
    case StringValue::TempFolder:
    case StringValue::Stage1Folder:
    case StringValue::BirdName:
    case StringValue::MasterLetter:
      return true;
    default:
      return false;
  }
}
bool affectsRecorderFloat(int id) { return id == FloatValue::PeakGain || id == FloatValue::InputScaler; }
}  // namespace

namespace tirra::rec {
// One frame timer for every view of the process: the window's ten views are then drawn
// in one pass and put on the screen together, once per frame, instead of ten times. It
// runs only while some view can be seen: another page in front or the window minimised
// stops it, so a station nobody looks at wakes for no frame at all.
class FrameClock : public QObject {
 public:
  static void attach(TztBird* view) {
    FrameClock& c = instance();
    if (std::find(c.views_.begin(), c.views_.end(), view) == c.views_.end()) c.views_.push_back(view);
    c.watch(view->window());
    c.reconsider();
  }
  static void detach(TztBird* view) {
    FrameClock& c = instance();
    c.views_.erase(std::remove(c.views_.begin(), c.views_.end(), view), c.views_.end());
    c.reconsider();
  }
  // A view shown or hidden.
  static void viewShownOrHidden() { instance().reconsider(); }

 protected:
  // The window minimised or restored, shown or hidden.
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t == QEvent::WindowStateChange || t == QEvent::Show || t == QEvent::Hide) reconsider();
    return false;
  }

 private:
  FrameClock() {
    timer_.setInterval(kFrameMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->nextFrame();
    });
  }
  void watch(QWidget* window) {
    if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
    windows_.push_back(window);
    window->installEventFilter(this);
    QObject::connect(window, &QObject::destroyed, this, [this, window] {
      windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    });
  }
  void reconsider() {
    const bool seen = std::any_of(views_.begin(), views_.end(), [](TztBird* v) { return v->onScreen(); });
    if (seen && !timer_.isActive()) timer_.start();
    if (seen || !timer_.isActive()) return;
    timer_.stop();
    // The views left the screen: each is drawn whole when it is seen again.
    for (TztBird* v : views_) v->nextFrame();
  }
  // Never destroyed: the process's exit comes after the application object's end, which
  // a timer must not outlive.
  static FrameClock& instance() {
    static FrameClock* clock = new FrameClock;
    return *clock;
  }
  std::vector<TztBird*> views_;
  std::vector<QWidget*> windows_;
  QTimer timer_;
};
}  // namespace tirra::rec

using tirra::rec::FrameClock;

TztBird::TztBird(QWidget* parent) : QWidget(parent) {
  // No input is chosen yet, and the description says so.
  strings_[StringValue::InputDescription] = tirra::rec::inputDescription(QString(), QString(), 0);
  setMinimumSize(60, 30);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TztBird::~TztBird() {
  FrameClock::detach(this);
  if (engine_) engine_->birdDestroyed(this);
}

std::int32_t TztBird::GetLongValue(int id) const { return longs_.value(id, 0); }
QString TztBird::GetStringValue(int id) const { return strings_.value(id); }
float TztBird::GetFloatValue(int id) const { return floats_.value(id, 0.0f); }

void TztBird::SetLongValue(int id, std::int32_t value) {
  longs_[id] = value;
  if (id == LongValue::PlaybackVolume) playbackVolume_.store(value);
  if (id == LongValue::InputChannel) refreshInputDescription();
  if (id == LongValue::OutputChannel) refreshOutputDescription();
  if (runtime_) {
    if (id == LongValue::Epoch && (value == Epoch::Begin || value == Epoch::End)) {
      ChannelCommand c;
      c.kind = ChannelCommand::Kind::Epoch;
      c.value = value;
      runtime_->post(std::move(c));
    } else if (id == LongValue::Suspend) {
      ChannelCommand c;
      c.kind = ChannelCommand::Kind::Suspend;
      c.value = value != Suspend::Resume ? Suspend::Pause : Suspend::Resume;
      runtime_->post(std::move(c));
    } else if (affectsRecorderLong(id)) {
      postConfiguration();
    }
  }
  valuesChanged();
}

void TztBird::SetStringValue(int id, const QString& text) {
  strings_[id] = text;
  if (id == StringValue::InputModule || id == StringValue::InputDevice) refreshInputDescription();
  if (id == StringValue::OutputModule || id == StringValue::OutputDevice) refreshOutputDescription();
  if (runtime_ && affectsRecorderString(id)) postConfiguration();
  valuesChanged();
}

void TztBird::SetFloatValue(int id, float value) {
  floats_[id] = value;
  if (runtime_ && affectsRecorderFloat(id)) postConfiguration();
  valuesChanged();
}

void TztBird::refreshInputDescription() {
  strings_[StringValue::InputDescription] =
      tirra::rec::inputDescription(strings_.value(StringValue::InputModule), strings_.value(StringValue::InputDevice),
                                   longs_.value(LongValue::InputChannel));
}

void TztBird::refreshOutputDescription() {
  strings_[StringValue::OutputDescription] =
      tirra::rec::outputDescription(strings_.value(StringValue::OutputModule),
                                    strings_.value(StringValue::OutputDevice), longs_.value(LongValue::OutputChannel));
}

RecorderSettings TztBird::recorderSettings() const {
  RecorderSettings s;
  const auto state = static_cast<std::uint32_t>(longs_.value(LongValue::State));
  const std::uint32_t mode = (state >> 2) & 3u;
  s.active = (state & 1u) != 0 && mode <= 2;
  s.mode = mode == 1 ? RecorderSettings::Mode::Simple
           : mode == 2 ? RecorderSettings::Mode::Slave
                       : RecorderSettings::Mode::Trigger;
  s.threshold = longs_.value(LongValue::Threshold);
  s.postThresholdMs = longs_.value(LongValue::PostThresholdMs);
  s.maxDurationMs = longs_.value(LongValue::MaxDurationMs);
  s.peaksToKeep = longs_.value(LongValue::PeaksToKeep);
  s.highPass = longs_.value(LongValue::HighPassFilter) != 0;
  s.peakTrigger = longs_.value(LongValue::PeakTrigger);
  s.prebufferSamples = longs_.value(LongValue::PrebufferSamples);
  s.peakGainDb = floats_.value(FloatValue::PeakGain);
  s.inputScaler = floats_.value(FloatValue::InputScaler);
  s.letter = strings_.value(StringValue::Letter);
  s.tempFolder = strings_.value(StringValue::TempFolder);
  s.stage1Folder = strings_.value(StringValue::Stage1Folder);
  s.birdName = strings_.value(StringValue::BirdName);
  return s;
}

ChannelCommand TztBird::configurationCommand() const {
  ChannelCommand c;
  c.kind = ChannelCommand::Kind::Configure;
  c.settings = recorderSettings();
  c.masterLetter = strings_.value(StringValue::MasterLetter);
  c.displayType = longs_.value(LongValue::DisplayType);
  c.displaySpeed = longs_.value(LongValue::DisplaySpeed);
  return c;
}

void TztBird::postConfiguration() {
  if (runtime_) runtime_->post(configurationCommand());
}

void TztBird::TriggerSound() {
  playFromAnyThread(strings_.value(StringValue::PlaybackSound), false);
}

void TztBird::playFromAnyThread(const QString& stored, bool suspendRecording) {
  std::lock_guard lock(outletMutex_);
  ++soundsAsked_;
  if (!runtime_) {
    // Nothing plays on a channel the engine does not run; the station hears why.
    const QString why = QStringLiteral("Playback: the channel is not recording; %1 not played").arg(stored);
    QMetaObject::invokeMethod(this, [this, why] {
      deliverMessage(why);
      deliverNotification(Notification::PlaybackNotPlayed);
    }, Qt::QueuedConnection);
    return;
  }
  if (suspendRecording) {
    ChannelCommand pause;
    pause.kind = ChannelCommand::Kind::Suspend;
    pause.value = Suspend::Pause;
    runtime_->post(std::move(pause));
  }
  ChannelCommand c;
  c.kind = ChannelCommand::Kind::Play;
  c.file = stored.trimmed().isEmpty() ? QString() : tirra::localPath(stored);
  c.gain = tirra::rec::volumeGain(playbackVolume_.load());
  runtime_->post(std::move(c));
}

void TztBird::notePlayedElsewhere(const QString& stored, bool suspended) {
  strings_[StringValue::PlaybackSound] = stored;
  if (suspended) longs_[LongValue::Suspend] = Suspend::Pause;
  valuesChanged();
}

void TztBird::InvokeConfigureDlg() {
  tirra::rec::AudioSession session;
  tirra::rec::SetupChoice current;
  const QString inputDevice = strings_.value(StringValue::InputDevice);
  const QString outputDevice = strings_.value(StringValue::OutputDevice);
  current.inputModule = strings_.value(StringValue::InputModule);
  current.inputDevice = tirra::rec::isUnsetId(inputDevice) ? QString() : inputDevice;
  current.inputChannel = longs_.value(LongValue::InputChannel);
  current.outputModule = strings_.value(StringValue::OutputModule);
  current.outputDevice = tirra::rec::isUnsetId(outputDevice) ? QString() : outputDevice;
  current.outputChannel = longs_.value(LongValue::OutputChannel);
  current.outputPeriod = longs_.value(LongValue::OutputPeriod);
  current.birdName = strings_.value(StringValue::BirdName);
  tirra::rec::BirdSetupDialog dialog(session.devices(), session.ok() ? QString() : session.error(), current,
                                     strings_.value(StringValue::Letter), this);
  if (tirra::prompts().execDialog(&dialog) != QDialog::Accepted) return;
  const tirra::rec::SetupChoice c = dialog.choice();
  SetStringValue(StringValue::BirdName, c.birdName);
  SetStringValue(StringValue::InputModule, c.inputModule);
  SetStringValue(StringValue::InputDevice, c.inputDevice);
  SetLongValue(LongValue::InputChannel, c.inputChannel);
  SetStringValue(StringValue::OutputModule, c.outputModule);
  SetStringValue(StringValue::OutputDevice, c.outputDevice);
  SetLongValue(LongValue::OutputChannel, c.outputChannel);
  SetLongValue(LongValue::OutputPeriod, c.outputPeriod);  // from the next start of recording
  // The input and output descriptions now describe the choice (refreshed by the sets above).
}

tirra::rec::ChannelStatus TztBird::status() const {
  return runtime_ ? runtime_->status() : lastStatus_;
}

void TztBird::deliverNotification(int code) {
  if ((code == Notification::PlaybackEnded || code == Notification::PlaybackNotPlayed) && soundsAsked_ > 0)
    --soundsAsked_;
  emit OnBirdNotification(this, code);
}

void TztBird::holdRecording(const QString& why) {
  heldWhy_ = why;
  setViewMessage(why);
  if (held_) return;
  held_ = true;
  if (runtime_) {
    ChannelCommand c;
    c.kind = ChannelCommand::Kind::Hold;
    c.value = 1;
    runtime_->post(std::move(c));
  }
}

void TztBird::releaseRecording() {
  if (!held_) return;
  held_ = false;
  heldWhy_.clear();
  setViewMessage(QString());
  if (runtime_) {
    ChannelCommand c;
    c.kind = ChannelCommand::Kind::Hold;
    c.value = 0;
    runtime_->post(std::move(c));
  }
}

void TztBird::setViewMessage(const QString& message) {
  message_ = message;
  valuesChanged();
}

void TztBird::deliverMessage(const QString& message) {
  setViewMessage(message);
  emit OnBirdMessage(this, message);
}

void TztBird::setFeedbackArm(std::shared_ptr<tirra::rec::FeedbackArm> arm) {
  feedbackArm_ = std::move(arm);
  if (runtime_) runtime_->feedback.install(feedbackArm_);
}

void TztBird::attachRuntime(tirra::rec::ChannelRuntime* runtime) {
  {
    std::lock_guard lock(outletMutex_);
    runtime_ = runtime;
  }
  runtime_->setViewWidth(width());
  runtime_->feedback.install(feedbackArm_);
  display_.clear();
  FrameClock::attach(this);
  update();
}

void TztBird::detachRuntime() {
  if (!runtime_) return;
  lastStatus_ = runtime_->status();
  lastStatus_.running = false;
  lastStatus_.recording = false;
  {
    std::lock_guard lock(outletMutex_);
    runtime_ = nullptr;
  }
  FrameClock::detach(this);
  update();
}

bool TztBird::onScreen() const { return isVisible() && !window()->isMinimized(); }

void TztBird::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FrameClock::viewShownOrHidden();
}

void TztBird::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  FrameClock::viewShownOrHidden();
}

namespace {
// What the view prints of a channel's status, as it prints it.
bool sameTexts(const std::vector<tirra::rec::ViewText>& a, const std::vector<tirra::rec::ViewText>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].box != b[i].box || a[i].colour != b[i].colour) return false;
  return true;
}
}  // namespace

// A frame: the columns and status the worker published since the last one. While the
// view cannot be seen they are only kept; on screen, only what changed is drawn again.
void TztBird::nextFrame() {
  if (!runtime_) return;
  // A view nobody sees asks its channel for nothing: the channel keeps its newest
  // columns meanwhile, and the view takes them and is drawn whole once it is shown.
  if (!onScreen()) {
    stale_ = true;
    return;
  }
  const std::vector<tirra::rec::WaveColumn> columns = runtime_->takeColumns();
  const bool wasRecording = lastStatus_.recording;  // the waveform's colour
  lastStatus_ = runtime_->status();
  const tirra::rec::ViewState now = viewState();
  const int type = longs_.value(LongValue::DisplayType);
  const std::uint64_t scrolledBefore = display_.scrolled();
  const std::size_t cursorBefore = display_.cursor();
  if (!columns.empty() && !display_.append(columns, type, width())) stale_ = true;
  std::vector<tirra::rec::ViewText> textsNow = display_.texts(font(), rect(), now);
  const bool textsChanged = !sameTexts(shownTexts_, textsNow);
  shownTexts_ = std::move(textsNow);
  const bool picture = now.recordingDisplay != 0 && (type == 1 || type == 2);
  const std::pair<int, int> rowsBefore = shownRows_;
  shownRows_ = display_.waveRows(height());
  if (stale_ || wasRecording != now.status.recording || textsChanged ||
      (picture && columns.size() >= static_cast<std::size_t>(width()))) {
    stale_ = false;
    update();
    return;
  }
  if (picture && type == 1 && !columns.empty()) {
    // Scrolling: the waveform and the threshold's dashes moved; elsewhere the view is the
    // background and the texts, as before. The rows where the waveform is or was and the
    // threshold's rows are drawn again from the view's picture, which had only the new
    // columns drawn into it: far fewer pixels than all of the view while the cage is
    // quiet, and cheaper than having the window move what is on the screen.
    const int first = std::min(rowsBefore.first, shownRows_.first);
    const int last = std::max(rowsBefore.second, shownRows_.second);
    QRegion changed;
    if (last >= first) changed += QRect(0, first, width(), last - first + 1);
    const auto [upper, lower] = tirra::rec::WaveformDisplay::thresholdRows(height(), now);
    if (upper >= 0) {
      changed += QRect(0, upper, width(), 1);
      changed += QRect(0, lower, width(), 1);
    }
    update(changed);
    return;
  }
  if (!picture || columns.empty()) return;
  // The plot draws in place: the new columns and the sweep's old and new place.
  const int moved = static_cast<int>(display_.scrolled() - scrolledBefore);
  const int from = static_cast<int>(cursorBefore);
  const int to = from + moved + 1;  // the sweep line stands just after the last column
  update(QRect(from, 0, std::min(to, width()) - from, height()));
  if (to > width()) update(QRect(0, 0, to - width(), height()));
  for (const tirra::rec::ViewText& t : shownTexts_) {
    const QRect band(from, 0, moved + 1, height());
    if (t.box.intersects(band) || t.box.intersects(band.translated(-width(), 0))) update(t.box);
  }
}

void TztBird::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (runtime_) runtime_->setViewWidth(width());
}

void TztBird::valuesChanged() {
  valuesShown_.reset();
  update();
}

tirra::rec::ViewState TztBird::viewState() const {
  if (!valuesShown_) {
    tirra::rec::ViewState v;
    const QString letter = strings_.value(StringValue::Letter);
    const QString name = strings_.value(StringValue::BirdName);
    v.title = letter.isEmpty() ? name : (name.isEmpty() ? letter : letter + QStringLiteral("  ") + name);
    v.message = message_;
    const QString input = strings_.value(StringValue::InputDescription);
    if (v.message.isEmpty() && input.startsWith(QStringLiteral("invalid"))) v.message = input;
    v.displayType = longs_.value(LongValue::DisplayType);
    v.recordingDisplay = longs_.value(LongValue::RecordingDisplay);
    v.threshold = longs_.value(LongValue::Threshold);
    v.peakGainDb = floats_.value(FloatValue::PeakGain);
    v.thresholdLevel = v.threshold / std::pow(10.0, v.peakGainDb / 20.0);
    v.active = (longs_.value(LongValue::State) & 1) != 0;
    valuesShown_ = std::move(v);
  }
  tirra::rec::ViewState v = *valuesShown_;
  v.running = runtime_ != nullptr;
  v.status = lastStatus_;
  return v;
}

void TztBird::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  display_.paint(p, rect(), viewState(), event->region());
}
