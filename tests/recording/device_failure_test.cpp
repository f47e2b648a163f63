// A sound device that fails while the station records, and comes back. The device is a
// file-backed ALSA device whose input is a named pipe fed by the test like a microphone:
// while the test holds the pipe open without writing, the device delivers nothing (a
// stalled device); removing the pipe makes the device unopenable (unplugged); making it
// again and writing plugs it back in. The station must notice the failure within a
// second, say so on the channel's view and in System Messages with the time, try again
// every few seconds, record again by itself once the device is back, and tell how much
// sound was lost.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/shape.h"

namespace {

using namespace tirra::test;

// Sings into the pipe: queued sound first, silence when nothing is queued, a little
// faster than real time. It can hold (the pipe stays open, nothing comes) or unplug
// (the pipe is closed and removed) and plug in again.
class PipeMicrophone {
 public:
  enum class Mode { Deliver, Hold, Unplugged };

  explicit PipeMicrophone(QString path) : path_(std::move(path)) {
    plugIn();
    thread_ = std::thread([this] { run(); });
  }
  ~PipeMicrophone() {
    quit_ = true;
    thread_.join();
    ::unlink(QFile::encodeName(path_).constData());
  }
  void sing(const Samples& s) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.insert(queue_.end(), s.begin(), s.end());
  }
  bool sung() {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty();
  }
  void hold() { mode_ = Mode::Hold; }
  // Gone first, then silent: the device, seeing the end of its input, cannot open it again.
  void unplug() {
    ::unlink(QFile::encodeName(path_).constData());
    mode_ = Mode::Unplugged;
    while (connected_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void plugIn() {
    ::mkfifo(QFile::encodeName(path_).constData(), 0600);
    mode_ = Mode::Deliver;
  }

 private:
  void run() {
    constexpr std::size_t kChunk = 2048;  // every 10 ms: about 4.6 times real time
    std::vector<std::int16_t> chunk(kChunk);
    while (!quit_) {
      if (mode_ == Mode::Unplugged) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      // Fails until the device opens the pipe for reading.
      const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      connected_ = true;
      bool readerGone = false;
      while (!quit_ && !readerGone && mode_ != Mode::Unplugged) {
        if (mode_ == Mode::Hold) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        std::size_t n = 0;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          n = std::min(kChunk, queue_.size());
          std::copy(queue_.begin(), queue_.begin() + static_cast<long>(n), chunk.begin());
        }
        std::fill(chunk.begin() + static_cast<long>(n), chunk.end(), std::int16_t{0});
        const char* p = reinterpret_cast<const char*>(chunk.data());
        std::size_t left = kChunk * 2;
        while (left > 0 && !quit_) {
          const ssize_t w = ::write(fd, p, left);
          if (w > 0) {
            p += w;
            left -= static_cast<std::size_t>(w);
          } else if (w < 0 && errno == EAGAIN) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          } else {
            readerGone = true;  // a device probe that closed again: sing to the next reader
            break;
          }
        }
        if (!readerGone) {
          std::lock_guard<std::mutex> lock(mutex_);
          queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::close(fd);
      connected_ = false;
    }
  }

  QString path_;
  std::thread thread_;
  std::mutex mutex_;
  std::deque<std::int16_t> queue_;
  std::atomic<Mode> mode_{Mode::Deliver};
  std::atomic<bool> quit_{false};
  std::atomic<bool> connected_{false};
};

class FailingDevice : public StationTest {
 protected:
  static void SetUpTestSuite() {
    ::signal(SIGPIPE, SIG_IGN);  // a device probe closing the pipe is not the end of the test
    dir_ = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tirra-pipebox-XXXXXX"));
    QFile conf(confPath());
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(definition("pipebox"));
    conf.close();
    qputenv("ALSA_CONFIG_PATH", "/usr/share/alsa/alsa.conf:" + QFile::encodeName(conf.fileName()));
  }
  // An ALSA device on the pipe, as the station's ALSA configuration defines it.
  static QByteArray definition(const char* name) {
    return QStringLiteral("pcm.%1 {\n"
                          "  type file\n"
                          "  slave.pcm \"null\"\n"
                          "  file \"%2\"\n"
                          "  infile \"%3\"\n"
                          "  format \"raw\"\n"
                          "  hint { show on description \"Bird box on a pipe\" }\n"
                          "}\n")
        .arg(QString::fromLatin1(name), dir_->filePath(QStringLiteral("out.raw")), pipePath())
        .toUtf8();
  }
  static QString confPath() { return dir_->filePath(QStringLiteral("pipebox.conf")); }
  static void TearDownTestSuite() { delete dir_; }
  static QString pipePath() { return dir_->filePath(QStringLiteral("in.pipe")); }

  void SetUp() override {
    // The microphone sings before anything opens the sound system: listing the devices
    // opens the pipe too.
    microphone = std::make_unique<PipeMicrophone>(pipePath());
    StationTest::SetUp();
  }
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
    microphone.reset();
  }

  QStringList systemMessages() { return form().messages->toPlainText().split('\n', Qt::SkipEmptyParts); }
  // Channel 1 set to record from the named device, a song's level and lengths, its
  // messages collected; the engine is not started yet.
  void listenTo(const char* device) {
    TForm1& f = form();
    QObject::connect(bird(0), &TztBird::OnBirdMessage, [this](TztBird*, const QString& text) { birdMessages << text; });
    bird(0)->SetStringValue(9, "ALSA");
    bird(0)->SetStringValue(10, device);
    bird(0)->SetLongValue(21, 0);
    prepareChannel(0);
    f.scalerBars[0]->setValue(0);
    f.scalerBars[0]->setValue(10);
    f.thresholdBars[0]->setValue(31);
    f.widget<QSlider>("SoundDurTb")->setValue(10);
    f.widget<QSlider>("minimum_recording_duration")->setValue(1);
  }
  QStringList birdMessages;
  std::unique_ptr<PipeMicrophone> microphone;

 private:
  static QTemporaryDir* dir_;
};

QTemporaryDir* FailingDevice::dir_ = nullptr;

TEST_F(FailingDevice, IsNoticedWithinASecondRetriedAndRecordsAgainWhenBack) {
  TForm1& f = form();
  listenTo("pipebox");
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  ASSERT_TRUE(waitFor([&] { return bird(0)->status().samplesProcessed > 44100; }))
      << "the channel hears the device: " << bird(0)->viewMessage().toStdString();

  const QString stage1 = home().file("tirra/in1");
  Samples song = burst(17641, 20000, 10);
  microphone->sing(song);
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1).size() == 1; })) << "a song before the failure is kept";

  // The device stalls: the pipe stays open, nothing comes.
  microphone->hold();
  QElapsedTimer sinceStall;
  sinceStall.start();
  ASSERT_TRUE(waitFor([&] { return !birdMessages.isEmpty(); }, 10000));
  const qint64 noticedAfter = sinceStall.elapsed();
  // One second without sound is the rule; the rest allows for a busy machine.
  EXPECT_LE(noticedAfter, 1600) << "noticed after " << noticedAfter << " ms";
  EXPECT_TRUE(birdMessages[0].startsWith("Sound input failed at ")) << birdMessages[0].toStdString();
  EXPECT_TRUE(birdMessages[0].contains("trying again every 3 s")) << birdMessages[0].toStdString();
  EXPECT_EQ(bird(0)->viewMessage(), birdMessages[0]) << "shown on the channel's view";
  ASSERT_TRUE(waitFor([&] { return bird(0)->status().inputFailed; }));
  const QRegularExpression failedLine(
      R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  Channel 1( \(.*\))?: Sound input failed at \d\d:\d\d:\d\d: )");
  EXPECT_EQ(systemMessages().filter(failedLine).size(), 1) << systemMessages().join("\n").toStdString();
  // The health watch's next look turns the channel's light red.
  f.lookAtHealth();
  EXPECT_TRUE(waitFor([&] { return f.healthLights[0]->brushColor() == QColor(220, 0, 0); }))
      << f.healthLights[0]->toolTip().toStdString();
  EXPECT_TRUE(f.healthLights[0]->toolTip().contains("Channel 1: its sound device failed"))
      << f.healthLights[0]->toolTip().toStdString();

  // Unplugged for a while: opening it again fails, and is tried again.
  microphone->unplug();
  QElapsedTimer unplugged;
  unplugged.start();
  waitFor([&] { return unplugged.elapsed() > 4000; }, 6000);
  EXPECT_TRUE(bird(0)->status().inputFailed);
  EXPECT_EQ(birdMessages.size(), 1) << "no second notice while it stays away";
  microphone->plugIn();

  ASSERT_TRUE(waitFor([&] { return birdMessages.size() == 2; }, 15000)) << birdMessages.join("\n").toStdString();
  const QRegularExpression backText(R"(^Sound input back at \d\d:\d\d:\d\d; lost (\d+\.\d) s of sound$)");
  const QRegularExpressionMatch back = backText.match(birdMessages[1]);
  ASSERT_TRUE(back.hasMatch()) << birdMessages[1].toStdString();
  EXPECT_GE(back.captured(1).toDouble(), 5.0) << "the stall and the unplugged time at least";
  EXPECT_LE(back.captured(1).toDouble(), 30.0);
  EXPECT_EQ(systemMessages().filter("Channel 1 (").filter("Sound input back at").size(), 1)
      << systemMessages().join("\n").toStdString();
  ASSERT_TRUE(waitFor([&] { return !bird(0)->status().inputFailed; }));
  EXPECT_NEAR(bird(0)->status().secondsLostToDevice, back.captured(1).toDouble(), 0.06);
  // Back: the light is green again, and the condition is one row of station_events,
  // began and ended.
  f.lookAtHealth();
  EXPECT_TRUE(waitFor([&] { return f.healthLights[0]->brushColor() == QColor(0, 170, 0); }));
  const auto deviceRows = [&] {
    if (db().rows("SHOW TABLES LIKE 'station_events'").isEmpty()) return QVector<QVariantList>{};
    return db().rows("SELECT channel, severity, began, ended FROM station_events WHERE kind = 'device failed'");
  };
  ASSERT_TRUE(waitFor([&] { return deviceRows().size() == 1 && !deviceRows()[0][3].isNull(); }, 20000));
  EXPECT_EQ(deviceRows()[0][0].toInt(), 1);
  EXPECT_EQ(deviceRows()[0][1].toString(), "alarm");
  EXPECT_LE(deviceRows()[0][2].toDateTime(), deviceRows()[0][3].toDateTime());  // the clock stands still here

  // Recording goes on by itself: a new song is kept.
  microphone->sing(song);
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1).size() == 2; })) << "the song after the return is kept";
  f.btnStopEngine->click();
  for (const QString& kept : wavFiles(stage1)) {
    const WavContent w = readWav(kept);
    ASSERT_TRUE(w.ok);
    EXPECT_GE(w.samples.size(), song.size()) << "the whole song is in " << kept.toStdString();
  }
}

// A device the ALSA configuration does not define yet when recording starts (a sound card
// not set up yet) is looked for, and used once it is defined.
TEST_F(FailingDevice, ADeviceDefinedAfterTheStartIsFoundAndRecords) {
  TForm1& f = form();
  listenTo("latebox");
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();
  ASSERT_TRUE(waitFor([&] { return !birdMessages.isEmpty(); })) << bird(0)->viewMessage().toStdString();
  EXPECT_TRUE(birdMessages[0].endsWith(": input device latebox is not present; trying again every 3 s"))
      << birdMessages[0].toStdString();

  // ALSA reads its configuration again when the file's time (in whole seconds) changes.
  QFile conf(confPath());
  ASSERT_TRUE(conf.open(QIODevice::Append));
  conf.write(definition("latebox"));
  ASSERT_TRUE(conf.flush());
  ASSERT_TRUE(conf.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
  conf.close();
  ASSERT_TRUE(waitFor([&] { return birdMessages.size() == 2; }, 15000)) << birdMessages.join("\n").toStdString();
  EXPECT_TRUE(birdMessages[1].startsWith("Sound input back at ")) << birdMessages[1].toStdString();

  const QString stage1 = home().file("tirra/in1");
  const Samples song = burst(17641, 20000, 10);
  microphone->sing(song);
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1).size() == 1; })) << "the song is kept";
}

// Recording starts while the device is unplugged (listed, as ALSA's file device is, with no
// input): the channel keeps its choice, says the device has no input, looks for it every
// few seconds and records once it is plugged in.
TEST_F(FailingDevice, UnpluggedAtTheStartIsWaitedForAndRecordsOncePluggedIn) {
  TForm1& f = form();
  listenTo("pipebox");
  microphone->unplug();
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << messagesShown();

  ASSERT_TRUE(waitFor([&] { return !birdMessages.isEmpty(); })) << bird(0)->viewMessage().toStdString();
  const QRegularExpression missingText(
      R"(^Sound input failed at \d\d:\d\d:\d\d: input device pipebox offers no input now; trying again every 3 s$)");
  EXPECT_TRUE(missingText.match(birdMessages[0]).hasMatch()) << birdMessages[0].toStdString();
  EXPECT_EQ(bird(0)->viewMessage(), birdMessages[0]) << "shown on the channel's view";
  EXPECT_EQ(bird(0)->GetStringValue(6), QStringLiteral("pipebox (ALSA), input 1")) << "the channel keeps its input";
  EXPECT_EQ(systemMessages().filter("Channel 1 (").filter("input device pipebox offers no input now").size(), 1)
      << systemMessages().join("\n").toStdString();
  ASSERT_TRUE(waitFor([&] { return bird(0)->status().inputFailed; }));

  // Still away after more than one try: no new notice, nothing recorded.
  QElapsedTimer away;
  away.start();
  waitFor([&] { return away.elapsed() > 4000; }, 6000);
  EXPECT_EQ(birdMessages.size(), 1) << birdMessages.join("\n").toStdString();
  EXPECT_EQ(bird(0)->status().samplesProcessed, 0u);

  microphone->plugIn();
  ASSERT_TRUE(waitFor([&] { return birdMessages.size() == 2; }, 15000)) << birdMessages.join("\n").toStdString();
  const QRegularExpressionMatch back =
      QRegularExpression(R"(^Sound input back at \d\d:\d\d:\d\d; lost (\d+\.\d) s of sound$)").match(birdMessages[1]);
  ASSERT_TRUE(back.hasMatch()) << birdMessages[1].toStdString();
  EXPECT_GE(back.captured(1).toDouble(), 4.0) << "the time it was away";
  ASSERT_TRUE(waitFor([&] { return !bird(0)->status().inputFailed; }));

  const QString stage1 = home().file("tirra/in1");
  const Samples song = burst(17641, 20000, 10);
  microphone->sing(song);
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1).size() == 1; })) << "the song is kept";
  f.btnStopEngine->click();
  const WavContent w = readWav(wavFiles(stage1).front());
  ASSERT_TRUE(w.ok);
  EXPECT_GE(w.samples.size(), song.size());
}

}  // namespace
