// Connects the recording handlers of the window to their widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "shell/wiring.h"
#include "recording/component/ztbird.h"
#include "recording/sonogram/sonogram_view.h"
#include "widgets/radiogroup.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

void TForm1::connectRecordingHandlers() {
  // Recording bars, per channel and station-wide.
  onFamily<QSlider>(this, "trckThreshold%1", 1, 10, &QSlider::valueChanged,
                    [](TForm1* f, QObject* s) { f->trckThreshold1Change(s); });
  onFamily<QSlider>(this, "gain%1", 1, 10, &QSlider::valueChanged, [](TForm1* f, QObject* s) { f->gain1Change(s); });
  onFamily<QSlider>(this, "vol%1", 1, 10, &QSlider::valueChanged, [](TForm1* f, QObject* s) { f->vol1Change(s); });
  onFamily<QSlider>(this, "scaler%1", 1, 10, &QSlider::valueChanged,
                    [](TForm1* f, QObject* s) { f->scaler1Change(s); });
  onWidget<QSlider>(this, "pre_thresh_buffer", &QSlider::valueChanged, [](TForm1* f) { f->pre_thresh_bufferChange(); });
  onWidget<QSlider>(this, "minimum_recording_duration", &QSlider::valueChanged,
                    [](TForm1* f) { f->minimum_recording_durationChange(); });
  onWidget<QSlider>(this, "MaxDur", &QSlider::valueChanged, [](TForm1* f) { f->MaxDurChange(); });
  onWidget<QSlider>(this, "SoundDurTb", &QSlider::valueChanged, [](TForm1* f) { f->SoundDurTbChange(); });
  onWidget<QSlider>(this, "speed", &QSlider::valueChanged, [](TForm1* f) { f->speedChange(); });
  onWidget<RadioGroup>(this, "display_types", &RadioGroup::clicked, [](TForm1* f) { f->display_typesClick(); });
  onWidget<QSlider>(this, "direct_recording_duration", &QSlider::valueChanged,
                    [](TForm1* f) { f->direct_recording_durationChange(); });

  // Engine, notifications, channel activation and panel switches.
  onWidget<QPushButton>(this, "btnStartEngine", &QPushButton::clicked, [](TForm1* f) { f->btnStartEngineClick(); });
  onWidget<QPushButton>(this, "btnStopEngine", &QPushButton::clicked, [](TForm1* f) { f->btnStopEngineClick(); });
  for (int n = 1; n <= 10; ++n) {
    auto* bird = findChild<TztBird*>(QString("ztBird%1").arg(n));
    connect(bird, &TztBird::OnBirdNotification, this, [this](TztBird* sender, int code) {
      tirra::guard([&] { ztBird1BirdNotification(sender, code); });
    });
    connect(bird, &TztBird::OnBirdMessage, this, [this](TztBird* sender, const QString& text) {
      tirra::guard([&] { ztBird1BirdMessage(sender, text); });
    });
  }
  onFamily<QPushButton>(this, "options%1", 1, 10, &QPushButton::clicked,
                        [](TForm1* f, QObject* s) { f->options1Click(s); });
  onFamily<QCheckBox>(this, "active%1", 1, 10, &QCheckBox::toggled, [](TForm1* f, QObject* s) { f->active1Click(s); });
  onFamily<RadioGroup>(this, "channel_mode%1", 1, 10, &RadioGroup::clicked,
                       [](TForm1* f, QObject* s) { f->channel_mode1Click(s); });
  onFamily<QLineEdit>(this, "tmpSound%1", 1, 10, &QLineEdit::textChanged,
                      [](TForm1* f, QObject* s) { f->tmpSound1Change(s); });
  onFamily<QLineEdit>(this, "save%1", 1, 10, &QLineEdit::textChanged,
                      [](TForm1* f, QObject* s) { f->tmpSound1Change(s); });
  onWidget<QToolButton>(this, "display", &QToolButton::clicked, [](TForm1* f) { f->displayClick(); });
  onFamily<QToolButton>(this, "trigger%1", 1, 10, &QToolButton::clicked,
                        [](TForm1* f, QObject* s) { f->trigger1Click(s); });
  onWidget<QToolButton>(this, "stat", &QToolButton::clicked, [](TForm1* f) { f->statClick(); });

  // Sonograms of the last kept recordings, in place of the waveforms when asked for.
  for (int n = 1; n <= 10; ++n) {
    sonogramToggles[n - 1] = findChild<QToolButton*>(QString("sonoToggle%1").arg(n));
    sonogramViews[n - 1] = findChild<tirra::sono::SonogramView*>(QString("sonogram%1").arg(n));
  }
  onFamily<QToolButton>(this, "sonoToggle%1", 1, 10, &QToolButton::clicked,
                        [](TForm1* f, QObject* s) { f->sonoToggle1Click(s); });
  sonogramWatch.setInterval(1000);
  connect(&sonogramWatch, &QTimer::timeout, this, [this] { tirra::guard([this] { watchKeptRecordings(); }); });
  sonogramWatch.start();

  // Channel rows.
  onWidget<QPushButton>(this, "save_config", &QPushButton::clicked, [](TForm1* f) { f->save_configClick(); });
  onWidget<QPushButton>(this, "SaveDefault", &QPushButton::clicked, [](TForm1* f) { f->SaveDefaultClick(); });
}
