// A channel's waveform view while the lab looks elsewhere: with another page in front or
// the window minimised, sound keeps arriving and being recorded, but the view draws
// nothing; shown again, it shows the sound that came meanwhile. The sound comes from a
// file-backed ALSA device whose input is a named pipe that the test fills at the pace of
// real time, quiet unless it is told to be loud.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QSlider>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"

namespace {

using namespace tirra::test;
using tirra::rec::LongValue;

constexpr int kRate = 44100;
constexpr int kPeriod = 1024;  // frames per write: the device reads a whole period at once

// One input, fed a period at a time at real-time pace: quiet (a faint hum), or a loud
// square wave for as many frames as loud() asks.
class PacedMicrophone {
 public:
  explicit PacedMicrophone(const QString& pipe) {
    ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
    // Open for reading too, so that neither side waits for the other to open it.
    fd_ = ::open(QFile::encodeName(pipe).constData(), O_RDWR | O_NONBLOCK);
    thread_ = std::thread([this] { run(); });
  }
  ~PacedMicrophone() {
    quit_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  void loud(double seconds) { loudFrames_ = static_cast<long>(seconds * kRate); }
  bool isLoud() const { return loudFrames_ > 0; }

 private:
  void run() {
    std::vector<std::int16_t> period(kPeriod);
    auto next = std::chrono::steady_clock::now();
    while (!quit_) {
      next += std::chrono::microseconds(1000000LL * kPeriod / kRate);
      std::this_thread::sleep_until(next);
      const bool loud = loudFrames_ > 0;
      for (int i = 0; i < kPeriod; ++i) period[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(((i / 10) % 2 ? 1 : -1) * (loud ? 25000 : 20));
      // A full pipe (nobody reading) drops the period, as a device drops unread sound.
      if (::write(fd_, period.data(), period.size() * sizeof(std::int16_t)) > 0 && loud) loudFrames_ -= kPeriod;
    }
  }
  int fd_ = -1;
  std::atomic<long> loudFrames_{0};
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

// Counts a widget's paint events.
class PaintCounter : public QObject {
 public:
  std::atomic<int> paints{0};

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class HiddenView : public StationTest {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tirra-viewbox-XXXXXX"));
    QFile conf(dir_->filePath(QStringLiteral("viewbox.conf")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("pcm.viewbox {\n"
                              "  type file\n"
                              "  slave.pcm \"null\"\n"
                              "  file \"%1\"\n"
                              "  infile \"%2\"\n"
                              "  format \"raw\"\n"
                              "  hint { show on description \"Bird box at real-time pace\" }\n"
                              "}\n")
                   .arg(dir_->filePath(QStringLiteral("out.raw")), dir_->filePath(QStringLiteral("in.pipe")))
                   .toUtf8());
    conf.close();
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(conf.fileName()));
    microphone_ = new PacedMicrophone(dir_->filePath(QStringLiteral("in.pipe")));
  }
  static void TearDownTestSuite() {
    delete microphone_;
    delete dir_;
  }
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }

  // Channel 1 records the device, its view a scrolling waveform, picture only.
  void startRecording() {
    bird(0)->SetStringValue(9, "ALSA");
    bird(0)->SetStringValue(10, "viewbox");
    bird(0)->SetLongValue(21, 0);
    prepareChannel(0);
    form().scalerBars[0]->setValue(10);
    form().thresholdBars[0]->setValue(31);  // the hum stays below it, the loud sound does not
    form().btnStartEngine->click();
    ASSERT_TRUE(form().engineRunning) << messagesShown();
    bird(0)->SetLongValue(LongValue::DisplayType, 1);
    bird(0)->SetLongValue(LongValue::DisplaySpeed, 1000);
    bird(0)->SetLongValue(LongValue::RecordingDisplay, 3);
    ASSERT_TRUE(waitFor([&] { return bird(0)->status().samplesProcessed > kRate / 2; }))
        << "the channel hears the device: " << bird(0)->viewMessage().toStdString();
  }

  // The columns of channel 1's view, as the window shows it now, where the waveform
  // reaches far from the middle (loud sound).
  int loudColumnsOnScreen() {
    const QImage window = form().screen()->grabWindow(form().winId()).toImage();
    const QRect view(bird(0)->mapTo(&form(), QPoint(0, 0)), bird(0)->size());
    int loud = 0;
    for (int x = view.left(); x <= view.right(); ++x) {
      int drawn = 0;
      for (int y = view.top(); y <= view.bottom(); ++y) {
        const QColor c = window.pixelColor(x, y);
        // The waveform: green, or red while recording.
        const bool green = c.green() > 180 && c.red() < 160 && c.blue() < 160;
        const bool red = c.red() > 200 && c.green() < 130 && c.blue() < 130;
        drawn += green || red;
      }
      loud += drawn > view.height() / 2;
    }
    return loud;
  }

  std::uint64_t heard() { return bird(0)->status().samplesProcessed; }

  static QTemporaryDir* dir_;
  static PacedMicrophone* microphone_;
};

QTemporaryDir* HiddenView::dir_ = nullptr;
PacedMicrophone* HiddenView::microphone_ = nullptr;

struct WayToLookElsewhere {
  const char* name;
  std::function<void(TForm1&)> hide;
  std::function<void(TForm1&)> show;
};

TEST_F(HiddenView, DrawsNothingWhileHiddenAndShowsTheLatestSoundWhenShownAgain) {
  ASSERT_NO_FATAL_FAILURE(startRecording());
  const int mainPage = form().controls->currentIndex();
  const std::vector<WayToLookElsewhere> ways = {
      {"another page in front", [](TForm1& f) { f.controls->setCurrentIndex(f.controls->count() - 1); },
       [mainPage](TForm1& f) { f.controls->setCurrentIndex(mainPage); }},
      {"the window minimised", [](TForm1& f) { f.showMinimized(); }, [](TForm1& f) { f.showNormal(); }},
  };
  PaintCounter counter;
  bird(0)->installEventFilter(&counter);
  for (const WayToLookElsewhere& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(waitFor([&] { return loudColumnsOnScreen() == 0; })) << "quiet on the view before";
    ASSERT_TRUE(waitFor([&] { return !bird(0)->status().recording; })) << "the last loud sound recorded; level " << bird(0)->status().levelPeak << ", threshold "
        << bird(0)->GetLongValue(LongValue::Threshold) << ", recordings " << bird(0)->status().recordingsBegun;
    way.hide(form());
    QCoreApplication::processEvents();
    counter.paints = 0;
    const std::uint64_t before = heard();
    microphone_->loud(0.5);
    // The loud half second and a second of quiet after it recorded while hidden.
    ASSERT_TRUE(waitFor([&] { return !microphone_->isLoud() && heard() > before + kRate * 3 / 2; }));
    EXPECT_EQ(counter.paints, 0) << "the hidden view drew itself";

    way.show(form());
    // 0.5 s at 1000 samples a column is 22 columns; the view spans 5.2 s of sound.
    EXPECT_TRUE(waitFor([&] { return counter.paints > 0 && loudColumnsOnScreen() >= 15; }, 3000))
        << "the view shows the loud sound that came while it was hidden; loud columns: " << loudColumnsOnScreen();
  }
}

}  // namespace

namespace {

// On screen, a view draws only what changed from frame to frame (new columns, the texts
// over them, the rows the waveform reaches): what the window shows must stay the whole
// picture the view would draw now, in both kinds of display, as loud sound comes in and
// scrolls or sweeps across, and as it scrolls out of the view again.
TEST_F(HiddenView, WhatTheWindowShowsIsAlwaysTheWholePicture) {
  ASSERT_NO_FATAL_FAILURE(startRecording());
  struct Pass {
    const char* name;
    int type;
    int samplesPerColumn;
    double loudSeconds;
    int frames;
  };
  const Pass passes[] = {
      {"scrolling", 1, 1000, 1.0, 40},
      {"plot", 2, 1000, 1.0, 40},
      // 220 columns a second: half a second of loud sound crosses the 230 columns and
      // leaves them within the frames watched.
      {"scrolling, the loud sound scrolls out", 1, 200, 0.5, 70},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(pass.name);
    const int type = pass.type;
    bird(0)->SetLongValue(LongValue::DisplayType, type);
    bird(0)->SetLongValue(LongValue::DisplaySpeed, pass.samplesPerColumn);
    microphone_->loud(pass.loudSeconds);
    int framesDiffering = 0;
    for (int frame = 0; frame < pass.frames; ++frame) {
      waitFor([] { return false; }, 45);  // about a frame of the view
      QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);  // what is due is on screen
      const QImage window = form().screen()->grabWindow(form().winId()).toImage();
      const QImage onScreen = window.copy(QRect(bird(0)->mapTo(&form(), QPoint(0, 0)), bird(0)->size()))
                                  .convertToFormat(QImage::Format_RGB32);
      const QImage whole = bird(0)->grab().toImage().convertToFormat(QImage::Format_RGB32);
      framesDiffering += onScreen != whole;
    }
    EXPECT_EQ(framesDiffering, 0) << "frames where the window showed something else than the view's picture";
  }
}

}  // namespace

namespace {

// The view reads its values (name, threshold, gain, message) once after each change, not
// on every frame: each change still shows at once, and changed back, the view is as it was.
TEST_F(HiddenView, EachChangedValueShowsAtOnce) {
  using tirra::rec::FloatValue;
  using tirra::rec::StringValue;
  TztBird* view = bird(0);
  view->SetLongValue(LongValue::DisplayType, 1);
  view->SetLongValue(LongValue::RecordingDisplay, 1);  // the texts with the threshold and gain
  view->SetStringValue(StringValue::BirdName, QStringLiteral("Robin"));
  struct Change {
    const char* name;
    std::function<void()> make, undo;
  };
  const std::int32_t threshold = view->GetLongValue(LongValue::Threshold);
  const float gain = view->GetFloatValue(FloatValue::PeakGain);
  const Change changes[] = {
      {"the bird's name", [&] { view->SetStringValue(StringValue::BirdName, QStringLiteral("Wren")); },
       [&] { view->SetStringValue(StringValue::BirdName, QStringLiteral("Robin")); }},
      {"the threshold", [&] { view->SetLongValue(LongValue::Threshold, threshold + 2000); },
       [&] { view->SetLongValue(LongValue::Threshold, threshold); }},
      {"the gain", [&] { view->SetFloatValue(FloatValue::PeakGain, gain + 6); },
       [&] { view->SetFloatValue(FloatValue::PeakGain, gain); }},
      {"a message", [&] { view->setViewMessage(QStringLiteral("the device went away")); },
       [&] { view->setViewMessage(QString()); }},
  };
  const QImage before = view->grab().toImage();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.make();
    EXPECT_NE(view->grab().toImage(), before) << "the change does not show";
    c.undo();
    EXPECT_EQ(view->grab().toImage(), before) << "changed back, the view is not as it was";
  }
}

}  // namespace
