// Connects the recording handlers of the window to their widgets.
#include "shell/wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "recording/component/ztbird.h"
#include "recording/sonogram/sonogram_view.h"
#include "widgets/radiogroup.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

// Connects each recording widget to its handler by object name, so the widgets must exist with
// these names before this runs. One handler serves a whole family of ten and has to work out the
// channel from its sender, as sonoToggle1Click does through indexOfSender.
void TForm1::connectRecordingHandlers() {
  // Recording bars, per channel and station-wide.
  onFamily<QSlider>(this, "trckThreshold%1", 1, 10, &QSlider::valueChanged, &TForm1::trckThreshold1Change);
  // A slider's valueChanged also fires when code sets a different value, so these handlers run for
  // settings put into the bars as well as for a user's drag.
  onFamily<QSlider>(this, "gain%1", 1, 10, &QSlider::valueChanged, &TForm1::gain1Change);
  onFamily<QSlider>(this, "vol%1", 1, 10, &QSlider::valueChanged, &TForm1::vol1Change);
  onFamily<QSlider>(this, "scaler%1", 1, 10, &QSlider::valueChanged, &TForm1::scaler1Change);
  onWidget<QSlider>(this, "pre_thresh_buffer", &QSlider::valueChanged, &TForm1::pre_thresh_bufferChange);
  onWidget<QSlider>(this, "minimum_recording_duration", &QSlider::valueChanged,
                    &TForm1::minimum_recording_durationChange);
  onWidget<QSlider>(this, "MaxDur", &QSlider::valueChanged, &TForm1::MaxDurChange);
  onWidget<QSlider>(this, "SoundDurTb", &QSlider::valueChanged, &TForm1::SoundDurTbChange);
  onWidget<QSlider>(this, "speed", &QSlider::valueChanged, &TForm1::speedChange);
  onWidget<RadioGroup>(this, "display_types", &RadioGroup::clicked, &TForm1::display_typesClick);
  onWidget<QSlider>(this, "direct_recording_duration", &QSlider::valueChanged,
                    &TForm1::direct_recording_durationChange);

  // Engine, notifications, channel activation and panel switches.
  onWidget<QPushButton>(this, "btnStartEngine", &QPushButton::clicked, &TForm1::btnStartEngineClick);
  onWidget<QPushButton>(this, "btnStopEngine", &QPushButton::clicked, &TForm1::btnStopEngineClick);
  // The birds are connected one by one because their signals carry the sending bird and a code or
  // text, which the lambdas pass on to the handlers.
  for (int n = 1; n <= 10; ++n) {
    auto* bird = widget<TztBird>(QString("ztBird%1").arg(n));
    // Naming the form as context ends the connection with the form and runs the lambda on the
    // form's thread.
    connect(bird, &TztBird::OnBirdNotification, this,
            [this](TztBird* sender, int code) { tirra::guard([&] { ztBird1BirdNotification(sender, code); }); });
    connect(bird, &TztBird::OnBirdMessage, this,
            [this](TztBird* sender, const QString& text) { tirra::guard([&] { ztBird1BirdMessage(sender, text); }); });
  }
  onFamily<QPushButton>(this, "options%1", 1, 10, &QPushButton::clicked, &TForm1::options1Click);
  // toggled reports each change of the box, from code too, whereas the clicked signals of the
  // buttons here follow a press.
  onFamily<QCheckBox>(this, "active%1", 1, 10, &QCheckBox::toggled, &TForm1::active1Click);
  onFamily<RadioGroup>(this, "channel_mode%1", 1, 10, &RadioGroup::clicked, &TForm1::channel_mode1Click);
  onFamily<QLineEdit>(this, "tmpSound%1", 1, 10, &QLineEdit::textChanged, &TForm1::tmpSound1Change);
  // The save fields share the handler of the tmpSound fields, so a change to tmpSound1Change
  // affects both families.
  onFamily<QLineEdit>(this, "save%1", 1, 10, &QLineEdit::textChanged, &TForm1::tmpSound1Change);
  onWidget<QToolButton>(this, "display", &QToolButton::clicked, &TForm1::displayClick);
  onFamily<QToolButton>(this, "trigger%1", 1, 10, &QToolButton::clicked, &TForm1::trigger1Click);
  onWidget<QToolButton>(this, "stat", &QToolButton::clicked, &TForm1::statClick);

  // Sonograms of the last kept recordings, in place of the waveforms when asked for; the
  // watch for new ones starts with the start-up's end.
  onFamily<QToolButton>(this, "sonoToggle%1", 1, 10, &QToolButton::clicked, &TForm1::sonoToggle1Click);
  // Only the interval is set here, the timer is not started. Each second watchKeptRecordings
  // compares the kept count of every visible sonogram with the count last seen, so a new recording
  // is noticed within about a second.
  sonogramWatch.setInterval(1000);
  tirra::wiring::onTimeout(this, sonogramWatch, &TForm1::watchKeptRecordings);

  // Channel rows.
  onWidget<QPushButton>(this, "save_config", &QPushButton::clicked, &TForm1::save_configClick);
  onWidget<QPushButton>(this, "SaveDefault", &QPushButton::clicked, &TForm1::SaveDefaultClick);
}
