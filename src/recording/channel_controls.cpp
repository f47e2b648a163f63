// The recording bars: per channel (threshold, gain, volume, input scaler) and for all
// channels at once (pre- and post-threshold durations, maximal duration, peaks to keep,
// display). Each converts its position into a recording-control value and shows a
// read-out. Before the first tick has filled the arrays there is no channel to set.
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "recording/bird_props.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "shell/tform1.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"

using tirra::rec::DisplayType;
using tirra::rec::FloatValue;
using tirra::rec::LongValue;
using tirra::rec::StringValue;

namespace {

// Sets one long value on every channel's control.
void setOnAllChannels(TForm1* f, LongValue::Id id, std::int32_t value) {
  for (TztBird* b : f->birdControls)
    if (b) b->SetLongValue(id, value);
}

}  // namespace

void TForm1::trckThreshold1Change(QObject* sender) {
  const int c = indexOfSender(thresholdBars, sender);
  if (c < 0) return;
  const int pos = thresholdBars[c]->value();
  widget<NumLab>(QString("thresh%1").arg(c + 1))->setValue(pos * 320 / 1000);
  if (birdControls[c]) birdControls[c]->SetLongValue(LongValue::Threshold, pos * 320);
}

void TForm1::gain1Change(QObject* sender) {
  const int c = indexOfSender(gainBars, sender);
  if (c < 0) return;
  const int pos = gainBars[c]->value();
  widget<NumLab>(QString("gainN%1").arg(c + 1))->setValue(-pos);
  if (birdControls[c]) birdControls[c]->SetFloatValue(FloatValue::PeakGain, static_cast<float>(-pos));
}

void TForm1::vol1Change(QObject* sender) {
  const int c = indexOfSender(volumeBars, sender);
  if (c < 0 || !birdControls[c]) return;
  birdControls[c]->SetLongValue(LongValue::PlaybackVolume, volumeBars[c]->value() * -1000);
}

void TForm1::scaler1Change(QObject* sender) {
  const int c = indexOfSender(scalerBars, sender);
  if (c < 0) return;
  const double v = scalerBars[c]->value() * 0.1;
  scalerLabels[c]->setValue(v);
  if (birdControls[c]) birdControls[c]->SetFloatValue(FloatValue::InputScaler, static_cast<float>(v));
}

void TForm1::pre_thresh_bufferChange() {
  pre_thresh_buffer_val->setValue(pre_thresh_buffer->value());
  // 44.1 samples per millisecond, truncated toward zero.
  setOnAllChannels(this, LongValue::PrebufferSamples, static_cast<std::int32_t>(pre_thresh_buffer_val->value() * 44.1));
}

void TForm1::minimum_recording_durationChange() {
  // The first call after start only arms the bar (the start-up sequence makes it).
  if (minimumDurationFirstCall) {
    minimumDurationFirstCall = false;
    return;
  }
  duration->setValue(minimum_recording_duration->value() * 1000);
  setOnAllChannels(this, LongValue::PostThresholdMs, static_cast<std::int32_t>(duration->value()));
}

void TForm1::MaxDurChange() {
  MaxDurN->setValue(MaxDur->value() * 1000.0);
  setOnAllChannels(this, LongValue::MaxDurationMs, static_cast<std::int32_t>(MaxDurN->value()));
}

void TForm1::SoundDurTbChange() {
  peaksN->setValue(SoundDurTb->value());
  setOnAllChannels(this, LongValue::PeaksToKeep, static_cast<std::int32_t>(peaksN->value()));
}

void TForm1::speedChange() {
  if (!speed) return;
  setOnAllChannels(this, LongValue::DisplaySpeed, 6000 - speed->value());
}

void TForm1::display_typesClick() {
  if (!display_types || !speed) return;
  // The speed bar keeps its maximum 5999: the oscilloscope's speeds run from 1 to 100.
  for (TztBird* b : birdControls) {
    if (!b) continue;
    if (display_types->itemIndex() == 1) {
      speed->setMinimum(10);
      speed->setValue(5500);
      b->SetLongValue(LongValue::DisplayType, DisplayType::ScrollingWaveform);
    } else if (display_types->itemIndex() == 0) {
      speed->setMinimum(5900);
      speed->setValue(5995);
      b->SetLongValue(LongValue::DisplayType, DisplayType::WaveformPlot);
    } else {
      continue;
    }
    b->SetLongValue(LongValue::DisplaySpeed, 6000 - speed->value());
  }
}

void TForm1::direct_recording_durationChange() {
  direct_recording_duration_val->setValue(direct_recording_duration->value());
}

namespace {
// A bar position from a control's value, truncated toward zero. A stored value no bar
// reaches (a volume of -2147483648, a gain of 1e30) puts the bar at its end, and one that
// is not a number at 0; the control keeps the value as stored.
int barPosition(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}
}  // namespace

void TForm1::refreshChannelControls() {
  channelControlsLoaded = false;
  for (int c = 0; c < 10; ++c) {
    TztBird* bird = birdControls[c];
    volumeBars[c]->setValue(std::max(0, barPosition(-double(bird->GetLongValue(LongValue::PlaybackVolume)) / 1000)));
    tmpSoundEdits[c]->setText(bird->GetStringValue(StringValue::TempFolder));
    saveEdits[c]->setText(bird->GetStringValue(StringValue::Stage1Folder));
    thresholdBars[c]->setValue(bird->GetLongValue(LongValue::Threshold) / 320);
    gainBars[c]->setValue(barPosition(-double(bird->GetFloatValue(FloatValue::PeakGain))));
  }
  channelControlsLoaded = true;
}

void TForm1::applyRecordingStartValues() {
  SoundDurTbChange();
  minimum_recording_durationChange();
  for (int c = 0; c < 10; ++c) {
    CZT_OCX_BirdProps props;
    props.readFromBird(birdControls[c]);
    props.m_lValue14 = 32767;
    props.writeToBird(birdControls[c]);
  }
}

void TForm1::nameChannels() {
  // Channel letters a..j and the provisional names 1..10, before any row is read.
  for (int c = 0; c < 10; ++c) {
    auto* bird = widget<TztBird>(QString("ztBird%1").arg(c + 1));
    bird->SetStringValue(StringValue::Letter, QString(QChar('a' + c)));
    bird->SetStringValue(StringValue::BirdName, QString::number(c + 1));
  }
}

void TForm1::takeBirdNamesFromChannels() {
  for (int c = 0; c < 10; ++c) birdNames[c] = birdControls[c]->GetStringValue(StringValue::BirdName);
}
