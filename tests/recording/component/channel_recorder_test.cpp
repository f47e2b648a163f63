// The channel's recording rules, fed with synthetic sound: no device, no thread. What is
// checked is what the lab sees: files in the temporary and stage-1 folders, their
// length and samples, and the notifications the station receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sndfile.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include "recording/component/channel_recorder.h"
#include "recording/component/sound_helpers.h"
#include "support/stationhome.h"

using namespace tirra::rec;
using namespace tirra::test;

namespace {

constexpr int kPre = 4410;   // 100 ms of pre-threshold sound
constexpr int kPost = 4410;  // 100 ms post-threshold duration
// The two notifications a recorder raises, by shorter names for the tables below.
constexpr int kRecordingBegan = Notification::RecordingStarted;
constexpr int kPeakTrigger = Notification::PeaksReached;

// Stands in for the station: it stores whatever the recorder tells it, in order, and supplies the
// time. The clock moves only when a test moves it, so file names and their order can be predicted
// exactly.
struct Events : RecorderListener {
  std::vector<int> codes;
  QStringList messages;
  QStringList kept;
  QStringList deleted;
  QDateTime clock{QDate(2024, 5, 17), QTime(6, 30, 0)};
  void notify(int code) override { codes.push_back(code); }
  void report(const QString& m) override { messages << m; }
  QDateTime now() override { return clock; }
  // Both lists are lvalues of one type, so the choice in parentheses yields the list itself and
  // the path is appended to it, not to a copy.
  void finished(const QString& path, bool k) override { (k ? kept : deleted) << path; }
};

// A new fixture object is made for each test, and with it a new StationHome, so tests can share
// the default run name. A test that loops over several recorders must give each its own run name,
// or the files of one pass would be counted in the next.
class RecorderTest : public ::testing::Test {
 protected:
  // Settings of a trigger channel as the station leaves them, with short durations.
  static RecorderSettings trigger(const QString& run = QStringLiteral("run")) {
    // The table and most tests start from these values and change only what they examine. The
    // expected lengths below are computed from kPre and kPost, so a change here needs the same
    // change there.
    RecorderSettings s;
    s.mode = RecorderSettings::Mode::Trigger;
    s.active = true;
    s.threshold = 10000;
    // This must stay equal to kPost: 100 ms at 44100 samples per second is 4410 samples.
    s.postThresholdMs = 100;
    // 30 s is 1323000 samples, longer than any recording these tests make, so a file is cut by
    // duration only where a test lowers this.
    s.maxDurationMs = 30000;
    // A triggered recording with fewer than 10 peaks is deleted. Epochs of a simple channel are
    // kept whatever this says.
    s.peaksToKeep = 10;
    s.prebufferSamples = kPre;
    s.peakGainDb = 0;
    s.inputScaler = 1.0f;
    s.letter = QStringLiteral("b");
    s.birdName = QStringLiteral("bird7");
    // The folders are given as the station writes them, with a drive letter and backslashes, while
    // tempDir() and stage1Dir() look for the same places below home.path() + "/tirra". The two
    // spellings must be changed together, or the tests would look for files in the wrong folder.
    s.tempFolder = QStringLiteral("c:\\tirra\\%1\\tmpSound\\").arg(run);
    s.stage1Folder = QStringLiteral("c:\\tirra\\%1\\in2\\").arg(run);
    return s;
  }
  QString tempDir(const QString& run = QStringLiteral("run")) const { return home.path() + "/tirra/" + run + "/tmpSound"; }
  QString stage1Dir(const QString& run = QStringLiteral("run")) const { return home.path() + "/tirra/" + run + "/in2"; }

  // Hands the sound over in blocks of chunk samples, the last one shorter if the length does not
  // divide evenly: 32001 samples in blocks of 4096 end with one of 3329. A chunk of 0 would never
  // finish. The master is passed on but not advanced, so a test that needs both channels in step
  // runs its own loop.
  static void feed(ChannelRecorder& r, const Samples& s, std::size_t chunk, const ChannelRecorder* master = nullptr) {
    for (std::size_t i = 0; i < s.size(); i += chunk)
      r.process(s.data() + i, std::min(chunk, s.size() - i), master);
  }

  // Declared in the fixture, so it outlives the recorders, which are local to the test bodies.
  StationHome home;
};

// ---------------------------------------------------------------- triggered recording

struct TriggerCase {
  // Shown in the failure trace together with the block size, since all cases run inside one test.
  const char* name;
  // Called once per case; the resulting samples are fed again for each block size and also serve
  // as the reference for the file contents.
  std::function<Samples()> sound;
  // Applied on top of trigger() before configure(), so a case states only its differences.
  std::function<void(RecorderSettings&)> adjust;
  // A length of -1 means that a file must exist but its length is not checked. That is for sounds
  // whose first and last peak do not fall on a known sample, such as a tone or filtered sound.
  std::vector<std::int64_t> keptLengths;  // lengths of the kept files, in time order
  std::vector<int> codes;                 // notifications, in order
  // With an offset set, all kept files must follow each other without a gap, because the
  // comparison runs on from one file into the next. The case of two separate songs therefore
  // leaves it at -1: its first file ends at sample 16411 and its second starts at 27591.
  long firstOffset = -1;   // where the first kept file starts in the sound; -1: not checked
  float scaler = 1.0f;     // the files hold the sound times this
};

// Joins the parts in the order given, so the position of a song is the sum of the lengths before
// it: after silence(10000) it starts at sample 10000.
Samples concat(std::initializer_list<Samples> parts) {
  Samples all;
  for (const Samples& p : parts) append(all, p);
  return all;
}

// Splits a contiguous recording of total samples into files of at most max.
std::vector<std::int64_t> split(std::int64_t total, std::int64_t max) {
  // With a kept stretch of 4410 + 100001 + 4410 = 108821 samples and a maximum of 44100, this
  // gives 44100, 44100 and 20621.
  std::vector<std::int64_t> out;
  // The comparison is strict, so a total that is an exact multiple ends with a full file and not
  // with an empty one: 88200 gives two files of 44100.
  for (; total > max; total -= max) out.push_back(max);
  out.push_back(total);
  return out;
}

// Each case tells one rule by its numbers. A plain burst gives 4410 + 2001 + 4410 = 10821 samples,
// starting at 10000 - 4410 = 5590. With kPost + 1000 samples of silence between two songs, the
// first file takes 4410 of them, so the second has only 1000 before its song. A gain of 20 dB is a
// factor of 10 and lifts 1500 to 15000, above the threshold of 10000, yet the file must still hold
// the samples as they came in. The input scaler, by contrast, changes the file too.
const std::vector<TriggerCase>& triggerCases() {
  // Built on the first call and kept for the whole run, so references to its elements stay valid
  // and the test can take an element's index from its address.
  static const std::vector<TriggerCase> cases = {
      {"silence gives nothing", [] { return silence(60000); }, [](RecorderSettings&) {}, {}, {}},
      {"a burst with enough peaks is kept whole: pre-buffer + sound + post",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); }, [](RecorderSettings&) {},
       {kPre + 2001 + kPost}, {kRecordingBegan}, 10000 - kPre},
      {"too few peaks: the recording is deleted",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.peaksToKeep = 1000; }, {}, {kRecordingBegan}},
      {"peaks exactly as many as needed: kept",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.peaksToKeep = peaksIn(burst(2001, 20000), 10000); }, {kPre + 2001 + kPost},
       {kRecordingBegan}},
      {"one peak fewer than needed: deleted",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.peaksToKeep = peaksIn(burst(2001, 20000), 10000) + 1; }, {}, {kRecordingBegan}},
      {"the maximal duration cuts a long song into contiguous files",
       [] { return concat({silence(10000), burst(100001, 20000), silence(20000)}); },
       [](RecorderSettings& s) {
         // 1000 ms is 44100 samples, so the song spreads over three files. Each is judged by its
         // own peaks, and with one peak required none of them is dropped.
         s.maxDurationMs = 1000;
         s.peaksToKeep = 1;
       },
       split(kPre + 100001 + kPost, 44100), {kRecordingBegan, kRecordingBegan, kRecordingBegan}, 10000 - kPre},
      {"notification 5 once when the peaks reach the set count",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.peakTrigger = 50; }, {kPre + 2001 + kPost}, {kRecordingBegan, kPeakTrigger}},
      {"a peak count the song never reaches raises no 5",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.peakTrigger = 100000; }, {kPre + 2001 + kPost}, {kRecordingBegan}},
      {"two songs: two files, each with its own 2 and 5",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.peakTrigger = 50; }, {kPre + 2001 + kPost, kPre + 2001 + kPost},
       {kRecordingBegan, kPeakTrigger, kRecordingBegan, kPeakTrigger}},
      {"a song within the post-threshold duration continues the recording",
       [] { return concat({silence(10000), burst(2001, 20000), silence(2000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings&) {}, {kPre + 2001 + 2000 + 2001 + kPost}, {kRecordingBegan}, 10000 - kPre},
      {"the pre-buffer never repeats sound already in a file",
       [] { return concat({silence(10000), burst(2001, 20000), silence(kPost + 1000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings&) {}, {kPre + 2001 + kPost, 1000 + 2001 + kPost}, {kRecordingBegan, kRecordingBegan},
       10000 - kPre},
      {"the peak gain (dB) lifts a quiet song over the threshold",
       [] { return concat({silence(10000), burst(2001, 1500), silence(20000)}); },
       [](RecorderSettings& s) { s.peakGainDb = 20; }, {kPre + 2001 + kPost}, {kRecordingBegan}, 10000 - kPre},
      {"without the gain the quiet song stays below",
       [] { return concat({silence(10000), burst(2001, 1500), silence(20000)}); }, [](RecorderSettings&) {}, {}, {}},
      {"the input scaler scales what is detected and written",
       [] { return concat({silence(10000), burst(2001, 8000), silence(20000)}); },
       [](RecorderSettings& s) { s.inputScaler = 2.0f; }, {kPre + 2001 + kPost}, {kRecordingBegan}, 10000 - kPre,
       2.0f},
      {"a loud song counts two peaks per cycle, however loud",
       [] { return concat({silence(10000), tone(22050, 30000, 3000.0), silence(20000)}); },
       [](RecorderSettings& s) {
         // Detection is lifted about 31.6 times, far beyond 16 bits for a tone of 30000. The count
         // must still be two per cycle, one for each half wave.
         s.peakGainDb = 30;  // the threshold is then reached at 10000 / 31.6 = 316
         const int peaks = peaksIn(tone(22050, 30000, 3000.0), 316);
         // Checks the helper's own count first: 22050 samples are half a second, so 1500 cycles
         // with two peaks each. Without this, a wrong helper and a wrong recorder could agree.
         EXPECT_NEAR(peaks, 3000, 2) << "3 kHz for half a second";
         // Both limits are set to the exact count, so a recorder that missed a single peak would
         // delete the file and raise no peak notification.
         s.peaksToKeep = peaks;
         s.peakTrigger = peaks;
       },
       {-1}, {kRecordingBegan, kPeakTrigger}},
      {"cage hum triggers with the high-pass filter off",
       [] { return concat({silence(10000), tone(44100, 20000, 50.0), silence(20000)}); }, [](RecorderSettings&) {},
       {-1}, {kRecordingBegan}},
      {"the high-pass filter removes cage hum before detection",
       [] { return concat({silence(10000), tone(44100, 20000, 50.0), silence(20000)}); },
       [](RecorderSettings& s) { s.highPass = true; }, {}, {}},
      {"song passes the high-pass filter",
       [] { return concat({silence(10000), burst(2001, 20000), silence(20000)}); },
       [](RecorderSettings& s) { s.highPass = true; }, {-1}, {kRecordingBegan}},
  };
  return cases;
}

// Every case is run with three block sizes and must give the same files and notifications each
// time. Blocks of 997 put the edges at odd places relative to the song, and blocks of 1 make every
// sample a block edge, so state carried from block to block is exercised everywhere.
TEST_F(RecorderTest, TriggeredRecordingRules) {
  for (const TriggerCase& c : triggerCases()) {
    const Samples sound = c.sound();
    // The rules must not depend on how the sound is cut into blocks.
    for (std::size_t chunk : {std::size_t{4096}, std::size_t{997}, std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(chunk));
      // The case's index and the block size together name the folder. The sizes end in different
      // digits, 6, 7 and 1, so no two passes can arrive at the same name.
      const QString run = QStringLiteral("case%1").arg(&c - triggerCases().data()) + QString::number(chunk);
      Events ev;
      {
        // The recorder is destroyed at the end of this block, before the folders are read, so the
        // checks also cover whatever it does at its end.
        ChannelRecorder r(&ev);
        RecorderSettings s = trigger(run);
        c.adjust(s);
        r.configure(s);
        feed(r, sound, chunk);
        // Each case ends with far more silence than the post-threshold duration of 4410 samples,
        // so a recording must have ended by itself, not by the destructor.
        EXPECT_FALSE(r.isRecording());
      }
      EXPECT_EQ(ev.codes, c.codes);
      EXPECT_TRUE(ev.messages.isEmpty()) << ev.messages.join('\n').toStdString();
      EXPECT_TRUE(wavFiles(tempDir(run)).isEmpty()) << "the temporary folder keeps nothing";
      const QStringList kept = wavFiles(stage1Dir(run));
      // An ASSERT, because the loop below uses the index of a file to look up its expected length.
      // If it fails, the remaining cases are not run.
      ASSERT_EQ(kept.size(), static_cast<int>(c.keptLengths.size()));
      long offset = c.firstOffset;
      for (int i = 0; i < kept.size(); ++i) {
        const WavContent w = readWav(kept[i]);
        ASSERT_TRUE(w.ok) << kept[i].toStdString();
        EXPECT_EQ(w.sampleRate, 44100);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        if (c.keptLengths[static_cast<std::size_t>(i)] >= 0) {
          EXPECT_EQ(static_cast<std::int64_t>(w.samples.size()), c.keptLengths[static_cast<std::size_t>(i)]);
        }
        // A negative offset switches the comparison of samples off; the format and length checks
        // above still apply.
        if (offset >= 0) {
          for (std::size_t k = 0; k < w.samples.size(); ++k) {
            // The scalers used in the table are whole numbers and the products fit in 16 bits
            // (8000 * 2 = 16000), so the cast has nothing to round. Fractions are covered by the
            // rounding test further down.
            const auto expected = static_cast<std::int16_t>(sound[static_cast<std::size_t>(offset) + k] * c.scaler);
            if (w.samples[k] != expected) {
              ADD_FAILURE() << "file " << i << " sample " << k << " is " << w.samples[k] << ", sound has " << expected;
              // One difference is reported per file; a shift by one sample would otherwise print
              // thousands of lines.
              break;
            }
          }
          // The next file must begin with the very next sample of the sound. In the pre-buffer
          // case this moves from 5590 by 10821 to 16411, exactly where the first file's
          // post-threshold silence ended.
          offset += static_cast<long>(w.samples.size());
        }
      }
    }
  }
}

TEST_F(RecorderTest, KeptFileNameCarriesBirdLetterAndStartToTheMillisecond) {
  Events ev;
  // The milliseconds are larger than the 100 ms of pre-buffer, so the subtraction stays within the
  // same second: 250 - 100 = 150.
  ev.clock = QDateTime(QDate(2024, 5, 17), QTime(6, 30, 1, 250));
  {
    ChannelRecorder r(&ev);
    r.configure(trigger());
    feed(r, concat({silence(10000), burst(2001, 20000), silence(20000)}), 4096);
  }
  ASSERT_EQ(ev.kept.size(), 1);
  // The first sample is the pre-buffer's: 100 ms before the moment of the first peak.
  EXPECT_EQ(QFileInfo(ev.kept[0]).fileName(), QStringLiteral("bird7_b_2024-05-17_06-30-01-150.wav"));
  EXPECT_EQ(QFileInfo(ev.kept[0]).absolutePath(), QFileInfo(stage1Dir()).absoluteFilePath());
}

TEST_F(RecorderTest, RecordingsStartingInTheSameMillisecondGetDistinctFiles) {
  Events ev;  // the clock stands still
  {
    ChannelRecorder r(&ev);
    RecorderSettings s = trigger();
    s.peaksToKeep = 1;
    r.configure(s);
    // Between two songs lie 20000 samples of silence, more than the post-threshold duration, so
    // each pass makes its own recording. All three would get the same name from the unmoved clock.
    for (int i = 0; i < 3; ++i) feed(r, concat({silence(10000), burst(201, 20000), silence(10000)}), 4096);
  }
  // Files and notifications are both counted: a recorder that overwrote its earlier file could
  // still report three kept recordings while leaving only one in the folder.
  EXPECT_EQ(wavFiles(stage1Dir()).size(), 3);
  EXPECT_EQ(ev.kept.size(), 3);
}

// ---------------------------------------------------------------- suspend and resume

TEST_F(RecorderTest, SuspendedSoundIsNeitherRecordedNorPreBuffer) {
  Events ev;
  {
    ChannelRecorder r(&ev);
    r.configure(trigger());
    feed(r, silence(10000), 4096);
    // The sound before the suspension must be dropped from the pre-buffer as well. If it were
    // kept, the file would have more than 1000 samples before the song.
    r.setSuspended(true);
    feed(r, concat({burst(2001, 20000), silence(3000)}), 4096);  // a playback, say
    r.setSuspended(false);
    // The expected file is 1000 + 2001 + 4410 = 7411 samples, and the loud burst during the
    // suspension must not have raised a notification of its own.
    feed(r, concat({silence(1000), burst(2001, 20000), silence(20000)}), 4096);
  }
  EXPECT_EQ(ev.codes, std::vector<int>{kRecordingBegan});
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 1);
  // Only the 1000 samples heard since the resume precede the song.
  EXPECT_EQ(readWav(kept[0]).samples.size(), std::size_t{1000 + 2001 + kPost});
}

TEST_F(RecorderTest, SuspendEndsARunningRecordingByTheKeepRule) {
  // The same sound is run with a count it easily reaches and one it cannot reach, so both outcomes
  // of the keep rule are seen.
  for (int peaksToKeep : {10, 100000}) {
    SCOPED_TRACE(peaksToKeep);
    const QString run = QStringLiteral("keep%1").arg(peaksToKeep);
    Events ev;
    {
      ChannelRecorder r(&ev);
      RecorderSettings s = trigger(run);
      s.peaksToKeep = peaksToKeep;
      r.configure(s);
      // The sound stops right at the end of the burst, so the post-threshold duration has not
      // begun to run out and the recording is still open.
      feed(r, concat({silence(10000), burst(1001, 20000)}), 4096);
      ASSERT_TRUE(r.isRecording());
      r.setSuspended(true);
      EXPECT_FALSE(r.isRecording());
      // Loud sound during the suspension must neither lengthen the ended file nor start another.
      feed(r, burst(5001, 20000), 4096);
    }
    EXPECT_TRUE(wavFiles(tempDir(run)).isEmpty());
    const QStringList kept = wavFiles(stage1Dir(run));
    if (peaksToKeep == 10) {
      ASSERT_EQ(kept.size(), 1);
      // The file ends at the suspension, without post-threshold sound: 4410 + 1001 = 5411 samples.
      EXPECT_EQ(readWav(kept[0]).samples.size(), std::size_t{kPre + 1001});
    } else {
      EXPECT_TRUE(kept.isEmpty());
    }
  }
}

// ---------------------------------------------------------------- simple recording

RecorderSettings simple(RecorderSettings s) {
  // Takes the trigger settings by value and changes only the mode. The threshold and peak rule
  // stay set, which lets the tests show that epochs do not depend on them.
  s.mode = RecorderSettings::Mode::Simple;
  return s;
}

// In simple mode the epoch commands alone decide what is recorded. The tones, at 3000, stay below
// the threshold of 10000, and there must be no pre-buffer or post-threshold sound: the files equal
// the tones sample for sample.
TEST_F(RecorderTest, EpochsBecomeKeptFilesOfExactlyTheSoundBetweenOpenAndClose) {
  Events ev;
  const Samples first = tone(30000, 3000, 440.0);
  const Samples second = tone(12345, 3000, 880.0);
  {
    ChannelRecorder r(&ev);
    r.configure(simple(trigger()));
    feed(r, silence(5000), 4096);  // before the first epoch: not recorded
    r.beginEpoch();
    feed(r, first, 997);
    // No endEpoch() comes before this. No sample may be lost or doubled at the change: the first
    // file ends with the last sample fed before it and the second starts with the next one.
    r.beginEpoch();  // a new epoch closes and keeps the open one
    feed(r, second, 4096);
    r.endEpoch();
    feed(r, silence(5000), 4096);  // after the close: not recorded
  }
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 2);
  EXPECT_EQ(readWav(kept[0]).samples, first);
  EXPECT_EQ(readWav(kept[1]).samples, second);
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty());
  EXPECT_TRUE(ev.codes.empty()) << "epochs are not threshold recordings";
}

// What is written is the input times the scaler, rounded half away from zero and held
// within 16 bits, with or without the high-pass filter (which filters only what is
// detected); the level shown is the loudest sample written.
TEST_F(RecorderTest, TheScaledSoundIsRoundedHalfAwayFromZeroAndHeldWithin16Bits) {
  // Small odd values give exact halves with 1.5 and 0.5: 3 * 1.5 = 4.5 becomes 5, and -3 becomes
  // -5. 21845 * 1.5 = 32767.5 would round to 32768 and must be held at 32767, while -21845 may
  // become -32768. The ends of the range are held too when scaled up.
  const Samples input = {0, 1, -1, 3, -3, 5, -5, 7, -7, 21845, -21845, 32767, -32768, 100, -100, 0, 2, -2};
  struct Case {
    float scaler;
    bool highPass;
  };
  for (const Case c : {Case{1.5f, false}, Case{0.5f, false}, Case{1.5f, true}, Case{0.5f, true}, Case{2.0f, false}}) {
    SCOPED_TRACE(testing::Message() << "scaler " << c.scaler << (c.highPass ? ", high-pass" : ""));
    const QString run = QStringLiteral("scale%1%2").arg(int(c.scaler * 10)).arg(c.highPass);
    Samples expected;
    int loudest = 0;
    for (std::int16_t v : input) {
      // Held before rounding, so the conversion below cannot overflow: the most floor() sees is
      // 32767.5, which gives 32767, and the least ceil() sees is -32768.5, which gives -32768.
      const double x = std::clamp(double(v) * c.scaler, -32768.0, 32767.0);
      const auto q = static_cast<std::int16_t>(x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5));
      expected.push_back(q);
      // Widened to int first, since the magnitude of -32768 is 32768 and does not fit in 16 bits.
      // That is the level expected with scalers 1.5 and 2.0.
      loudest = std::max(loudest, std::abs(int(q)));
    }
    Events ev;
    {
      ChannelRecorder r(&ev);
      RecorderSettings s = simple(trigger(run));
      s.inputScaler = c.scaler;
      s.highPass = c.highPass;
      r.configure(s);
      r.beginEpoch();
      // Fed as a single block, because the level read next belongs to the last block only. In
      // smaller blocks the loudest sample might lie in an earlier one.
      feed(r, input, input.size());
      EXPECT_EQ(r.stats().lastBlockPeak, loudest);
      r.endEpoch();
    }
    const QStringList kept = wavFiles(stage1Dir(run));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readWav(kept[0]).samples, expected);
  }
}

// One second of silence has no peaks at all and the required count is a million, so a triggered
// recording would be deleted. An epoch must be kept.
TEST_F(RecorderTest, EpochKeepsSilenceAndIgnoresThePeakRule) {
  Events ev;
  {
    ChannelRecorder r(&ev);
    RecorderSettings s = simple(trigger());
    s.peaksToKeep = 1000000;
    r.configure(s);
    r.beginEpoch();
    feed(r, silence(44100), 4096);
    r.endEpoch();
  }
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readWav(kept[0]).samples.size(), std::size_t{44100});
}

TEST_F(RecorderTest, SuspensionPausesAnEpochWithoutClosingIt) {
  Events ev;
  const Samples a = tone(10000, 3000, 440.0);
  const Samples b = tone(7000, 3000, 660.0);
  {
    ChannelRecorder r(&ev);
    r.configure(simple(trigger()));
    r.beginEpoch();
    feed(r, a, 4096);
    r.setSuspended(true);
    // These 5001 loud samples must be missing from the file, which holds a and b joined directly,
    // 17000 samples in all.
    feed(r, burst(5001, 20000), 4096);
    r.setSuspended(false);
    feed(r, b, 4096);
    r.endEpoch();
  }
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 1);
  Samples expected = a;
  append(expected, b);
  EXPECT_EQ(readWav(kept[0]).samples, expected);
}

TEST_F(RecorderTest, EpochOpenedAndClosedAtOnceLeavesNoEmptyFile) {
  Events ev;
  {
    ChannelRecorder r(&ev);
    r.configure(simple(trigger()));
    r.beginEpoch();
    r.endEpoch();
    // Sound fed after the close must not reach the epoch that was just ended, nor bring its file
    // back.
    feed(r, tone(5000, 3000, 440.0), 4096);
  }
  EXPECT_TRUE(wavFiles(stage1Dir()).isEmpty());
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty());
}

TEST_F(RecorderTest, EpochCommandsDoNothingOnATriggerChannel) {
  Events ev;
  {
    ChannelRecorder r(&ev);
    r.configure(trigger());
    r.beginEpoch();
    // The tone stays below the threshold, so a file could only come from the epoch command, which
    // must have no effect in this mode.
    feed(r, tone(20000, 3000, 440.0), 4096);
    r.endEpoch();
  }
  EXPECT_TRUE(wavFiles(stage1Dir()).isEmpty());
}

TEST_F(RecorderTest, PeakTriggerCountsWithinAnEpoch) {
  Events ev;
  {
    ChannelRecorder r(&ev);
    RecorderSettings s = simple(trigger());
    // The first epoch passes 30 peaks and must raise the notification once, however many follow.
    // The second has about 20, so it raises one only if peaks were wrongly carried over from the
    // first.
    s.peakTrigger = 30;
    r.configure(s);
    r.beginEpoch();
    feed(r, concat({silence(1000), burst(2001, 20000)}), 4096);
    r.beginEpoch();
    feed(r, concat({silence(1000), burst(101, 20000)}), 4096);  // 20 peaks: too few
    r.endEpoch();
  }
  EXPECT_EQ(ev.codes, std::vector<int>{kPeakTrigger});
}

TEST_F(RecorderTest, LeavingTheModeFinishesTheOpenFileByItsRules) {
  Events ev;
  {
    ChannelRecorder r(&ev);
    RecorderSettings s = simple(trigger());
    r.configure(s);
    r.beginEpoch();
    feed(r, tone(8000, 3000, 440.0), 4096);
    s.active = false;  // the channel is switched off while recording
    // Configuring an open channel as inactive ends its file. The file is kept although the tone
    // has no peaks above the threshold, since it began as an epoch, and the 8000 samples fed
    // afterwards are not in it.
    r.configure(s);
    feed(r, tone(8000, 3000, 440.0), 4096);
  }
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readWav(kept[0]).samples.size(), std::size_t{8000});
}

// ---------------------------------------------------------------- slave recording

TEST_F(RecorderTest, SlaveRecordsExactlyWhileItsMasterRecords) {
  Events masterEvents, slaveEvents;
  // The second burst, of 21 samples, is loud enough to start a recording but has fewer than the 10
  // peaks needed. The slave therefore has one recording to keep and one to delete.
  const Samples masterSound = concat({silence(10000), burst(2001, 20000), silence(20000), burst(21, 20000), silence(20000)});
  const Samples slaveSound = tone(masterSound.size(), 2000, 300.0);  // quiet: never above threshold
  {
    ChannelRecorder master(&masterEvents);
    ChannelRecorder slave(&slaveEvents);
    master.configure(trigger(QStringLiteral("m")));
    RecorderSettings s = trigger(QStringLiteral("s"));
    s.mode = RecorderSettings::Mode::Slave;
    s.letter = QStringLiteral("c");
    slave.configure(s);
    // As the worker does: the master first, the slave never beyond the master.
    for (std::size_t i = 0; i < masterSound.size(); i += 3000) {
      const std::size_t n = std::min<std::size_t>(3000, masterSound.size() - i);
      master.process(masterSound.data() + i, n);
      slave.process(slaveSound.data() + i, n, &master);
    }
  }
  // The master keeps its first song (the second has too few peaks); the slave keeps
  // the same stretch of its own sound, and deletes the other with the master.
  ASSERT_EQ(wavFiles(stage1Dir(QStringLiteral("m"))).size(), 1);
  // The slave's own sound has no peaks, so keeping its file can only follow from the master's
  // decision.
  const QStringList slaveFiles = wavFiles(stage1Dir(QStringLiteral("s")));
  ASSERT_EQ(slaveFiles.size(), 1);
  const WavContent w = readWav(slaveFiles[0]);
  ASSERT_EQ(w.samples.size(), std::size_t{kPre + 2001 + kPost});
  // The slave's file must include its own pre-buffer from sample 5590 on, although the master
  // found the song only at sample 10000. The length was checked before, so the comparison stays
  // within the sound.
  EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), slaveSound.begin() + (10000 - kPre)));
  EXPECT_TRUE(wavFiles(tempDir(QStringLiteral("s"))).isEmpty());
  EXPECT_TRUE(slaveEvents.codes.empty()) << "a slave raises no recording notifications";
  EXPECT_TRUE(QFileInfo(slaveFiles[0]).fileName().startsWith(QStringLiteral("bird7_c_")));
}

TEST_F(RecorderTest, SlaveWithoutMasterRecordsNothing) {
  Events ev;
  {
    ChannelRecorder slave(&ev);
    RecorderSettings s = trigger();
    s.mode = RecorderSettings::Mode::Slave;
    slave.configure(s);
    // The sound would trigger an ordinary channel. With no master given, the slave must not fall
    // back to detecting for itself.
    feed(slave, concat({silence(10000), burst(2001, 20000), silence(20000)}), 4096, nullptr);
  }
  EXPECT_TRUE(wavFiles(stage1Dir()).isEmpty());
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty());
}

// ---------------------------------------------------------------- failures

TEST_F(RecorderTest, UnwritableTemporaryFolderStopsWritingWithAMessage) {
  // A file where the folder should be: nothing can be created inside it.
  QDir().mkpath(home.path() + "/tirra");
  QFile blocker(home.path() + "/tirra/blocked");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  Events ev;
  {
    ChannelRecorder r(&ev);
    RecorderSettings s = trigger();
    s.tempFolder = QStringLiteral("c:\\tirra\\blocked\\tmp\\");
    // Set so that each song gives a notification that does not depend on a file: both bursts have
    // more than 50 peaks.
    s.peakTrigger = 50;
    r.configure(s);
    // Two songs are fed so that a repeated failure would show as a second message.
    feed(r, concat({silence(10000), burst(2001, 20000), silence(20000), burst(2001, 20000), silence(20000)}), 4096);
    EXPECT_TRUE(r.writingStopped());
  }
  ASSERT_EQ(ev.messages.size(), 1) << "one message, not one per song";
  EXPECT_TRUE(ev.messages[0].startsWith(QStringLiteral("Recording stopped: ")));
  EXPECT_TRUE(ev.messages[0].contains(QStringLiteral("blocked"))) << ev.messages[0].toStdString();
  // No recording was made, so no 2; the peak trigger still serves the feedback.
  EXPECT_EQ(ev.codes, (std::vector<int>{kPeakTrigger, kPeakTrigger}));
  EXPECT_TRUE(wavFiles(stage1Dir()).isEmpty());
}

// A stage-1 folder that cannot be made (a file stands where it should be): the kept
// recording waits in the temporary folder, the channel goes on recording, and once the
// folder can be made the waiting one is kept first, then the next.
TEST_F(RecorderTest, UnwritableStage1FolderLeavesTheRecordingInTheTemporaryFolderUntilItCanBeKept) {
  // The parent folder is made first, because opening a file does not create missing folders. The
  // temporary folder can still be made beside the blocking file.
  QDir().mkpath(home.path() + "/tirra/run");
  QFile blocker(home.path() + "/tirra/run/in2");  // the stage-1 folder is a file
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Samples song = concat({silence(10000), burst(2001, 20000), silence(20000)});
  Events ev;
  // The recorder lives to the end of the test here, since its state is examined between the two
  // songs and the waiting recording must be brought in by the same object.
  ChannelRecorder r(&ev);
  r.configure(trigger());
  feed(r, song, 4096);
  EXPECT_FALSE(r.writingStopped()) << "recording goes on";
  EXPECT_EQ(r.recordingsWaiting(), 1u);
  ASSERT_EQ(ev.messages.size(), 1);
  EXPECT_TRUE(ev.messages[0].contains(QStringLiteral("stays"))) << ev.messages[0].toStdString();
  EXPECT_TRUE(ev.messages[0].contains(QStringLiteral("is a file, not a folder"))) << ev.messages[0].toStdString();
  EXPECT_TRUE(ev.messages[0].contains(QStringLiteral("waiting in the temporary folder: 1 recording")))
      << ev.messages[0].toStdString();
  const QStringList left = wavFiles(tempDir());
  ASSERT_EQ(left.size(), 1) << "the song is not lost";
  EXPECT_EQ(readWav(left[0]).samples.size(), std::size_t{kPre + 2001 + kPost});
  EXPECT_TRUE(ev.kept.isEmpty());

  // The file is taken away: the next song to keep brings the waiting one in first.
  ASSERT_TRUE(QFile::remove(home.path() + "/tirra/run/in2"));
  // The second song needs a later start time, so that the two names differ and sort in the order
  // sung. The comparison of the folder with ev.kept below relies on that order.
  ev.clock = ev.clock.addSecs(5);
  feed(r, song, 4096);
  EXPECT_EQ(r.recordingsWaiting(), 0u);
  ASSERT_EQ(ev.kept.size(), 2);
  EXPECT_EQ(QFileInfo(ev.kept[0]).fileName(), QFileInfo(left[0]).fileName()) << "kept under its own name, first";
  EXPECT_EQ(wavFiles(stage1Dir()), ev.kept);
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty());
  ASSERT_EQ(ev.messages.size(), 2);
  EXPECT_TRUE(ev.messages[1].startsWith(QStringLiteral("Stage-1 folder takes recordings again"))) << ev.messages[1].toStdString();
  // Both songs count as recordings begun. Bringing in the waiting one must not raise another
  // notification.
  EXPECT_EQ(ev.codes, (std::vector<int>{kRecordingBegan, kRecordingBegan}));
}

// The process may write no file larger than a limit: the kernel refuses the write as
// it does on a full disk.
class FileSizeLimit {
 public:
  // Applies to the whole process, so files the test itself writes are limited too. Keep the
  // object's life as short as the sound that needs it.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, the write
    // simply fails and the recorder sees an error.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit l = old_;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again without special rights.
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  // The limit goes back first and the signal handler second, so at no time is the low limit in
  // force with the default, fatal handling of the signal.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t previousHandler_;
};

TEST_F(RecorderTest, RefusedWriteStopsWritingKeepsWhatWasWrittenAndLosesNoKeptFile) {
  Events ev;
  const Samples song = concat({silence(10000), burst(2001, 20000), silence(20000)});
  const Samples longSong = concat({silence(10000), burst(88201, 20000), silence(20000)});
  {
    ChannelRecorder r(&ev);
    RecorderSettings s = trigger();
    s.maxDurationMs = 60000;
    r.configure(s);
    feed(r, song, 4096);  // a first song, kept
    ASSERT_EQ(ev.kept.size(), 1);
    {
      // 65536 bytes less a header of 44 leave room for 32746 samples, while the long song would
      // need 4410 + 88201 + 4410 = 97021. The refusal therefore comes in the middle of the burst.
      FileSizeLimit full(64 * 1024);  // room for 0.7 s of sound per file
      feed(r, longSong, 4096);
      // This song's file would need only 21686 bytes and would fit under the limit. That it is not
      // among the kept files shows that the stop itself holds.
      feed(r, song, 4096);  // within the next seconds nothing more is written
    }
    // Lifting the limit changes nothing yet, as no sound has been processed since.
    EXPECT_TRUE(r.writingStopped());
  }
  ASSERT_GE(ev.messages.size(), 1);
  EXPECT_TRUE(ev.messages[0].startsWith(QStringLiteral("Recording stopped: "))) << ev.messages[0].toStdString();
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 2);
  ASSERT_EQ(ev.kept.size(), 2);
  EXPECT_EQ(kept[0], ev.kept[0]);
  EXPECT_EQ(readWav(kept[0]).samples.size(), std::size_t{kPre + 2001 + kPost}) << "the kept file is intact";
  // What reached the disk before the refusal is a whole file of its own (its peaks keep it).
  const WavContent part = readWav(ev.kept[1]);
  ASSERT_TRUE(part.ok);
  // Two bytes per sample and 44 bytes of header must give the file's exact size, so the header was
  // brought up to date after the failed write and no stray bytes follow the data.
  EXPECT_EQ(static_cast<qint64>(part.samples.size()) * 2 + 44, QFileInfo(ev.kept[1]).size()) << "header matches data";
  EXPECT_GT(part.samples.size(), std::size_t{20000});
  // The lower bound leaves room for sound that was still buffered when the write failed; the upper
  // one says that the file ends before the burst does.
  EXPECT_LT(part.samples.size(), std::size_t{kPre + 88201});
  EXPECT_TRUE(std::equal(part.samples.begin(), part.samples.end(), longSong.begin() + (10000 - kPre)));
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty());
  EXPECT_EQ(ev.codes, (std::vector<int>{kRecordingBegan, kRecordingBegan}));
}

TEST_F(RecorderTest, FullDiskStopsWritingSaysSoKeepsEveryKeptFileAndResumesWhenSpaceReturns) {
  // Mounted over the whole run folder, so the temporary and stage-1 folders share the small disk
  // and fill up together.
  SmallDisk disk(home.path() + "/tirra/run", "size=4m");
  if (!disk.mounted())
    GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.error()
                 << "); run as root, as CI does, to see a full disk";
  Events ev;
  const Samples song = concat({silence(10000), burst(2001, 20000), silence(20000)});
  ChannelRecorder r(&ev);
  RecorderSettings s = trigger();
  s.maxDurationMs = 60000;
  r.configure(s);
  feed(r, song, 4096);
  ASSERT_EQ(ev.kept.size(), 1);
  const QString first = ev.kept[0];

  disk.fill();
  // The 4 s of silence give the recorder time to look at the disk again while it is still full.
  // That look must bring no second message, and the song after it must be missed like the two
  // before.
  feed(r, concat({song, song, silence(4 * 44100), song}), 4096);
  EXPECT_TRUE(r.writingStopped());
  ASSERT_EQ(ev.messages.size(), 1) << "one message while the disk stays full: " << ev.messages.join(" | ").toStdString();
  EXPECT_TRUE(ev.messages[0].startsWith(QStringLiteral("Recording stopped: "))) << ev.messages[0].toStdString();
  EXPECT_TRUE(ev.messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << ev.messages[0].toStdString();
  EXPECT_EQ(ev.kept.size(), 1);
  EXPECT_EQ(wavFiles(stage1Dir()), QStringList{first});
  EXPECT_EQ(readWav(first).samples.size(), std::size_t{kPre + 2001 + kPost}) << "the kept file is intact";
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty()) << "no empty or broken file is left";

  // Room again: writing resumes by itself within a few seconds of sound, and says so.
  disk.free();
  // Silence alone must be enough to resume: the channel has to be ready before the next song. The
  // clock has not moved in this test, so the waiting time must be counted in sound.
  feed(r, silence(4 * 44100), 4096);
  EXPECT_FALSE(r.writingStopped());
  ASSERT_EQ(ev.messages.size(), 2);
  EXPECT_TRUE(ev.messages[1].startsWith(QStringLiteral("Recording resumed: "))) << ev.messages[1].toStdString();
  // The three songs sung while the disk was full are counted as not recorded.
  EXPECT_TRUE(ev.messages[1].contains(QStringLiteral("3 recording(s)"))) << ev.messages[1].toStdString();
  feed(r, song, 4096);
  ASSERT_EQ(ev.kept.size(), 2);
  EXPECT_EQ(readWav(ev.kept[1]).samples.size(), std::size_t{kPre + 2001 + kPost});
  EXPECT_EQ(wavFiles(stage1Dir()).size(), 2);
  EXPECT_EQ(readWav(first).samples.size(), std::size_t{kPre + 2001 + kPost});
}

// A stage-1 folder on a disk that is full (2 MB, filled to the last byte) while the
// temporary folder has room: every song sung meanwhile waits in the temporary folder, the
// channel keeps recording, the reason and the count are told, and once there is room
// they are all kept in the stage-1 folder in the order sung, under their names.
TEST_F(RecorderTest, FullStage1FolderKeepsTheChannelRecordingAndKeepsEverySongOnceThereIsRoom) {
  // A file system can only be mounted on a folder that exists, so the stage-1 folder is made
  // before the recorder would make it.
  QDir().mkpath(stage1Dir());
  // Only the stage-1 folder lies on the small disk; the temporary folder beside it keeps its room.
  SmallDisk disk(stage1Dir(), "size=2m");
  if (!disk.mounted())
    GTEST_SKIP() << "a small file system cannot be mounted here (" << disk.error()
                 << "); run as root, as CI does, to see a full disk";
  const Samples song = concat({silence(10000), burst(2001, 20000), silence(20000)});
  const std::size_t songLength = kPre + 2001 + kPost;
  Events ev;
  {
    ChannelRecorder r(&ev);
    r.configure(trigger());
    feed(r, song, 4096);
    ASSERT_EQ(ev.kept.size(), 1);
    const QString first = ev.kept[0];

    disk.fill();
    for (int i = 0; i < 5; ++i) {
      // Ten seconds more for each song give each file its own name, and names that sort in the
      // order sung. The check of the order at the end depends on it.
      ev.clock = ev.clock.addSecs(10);
      // One pass is 32001 samples, so the five together are about 3.6 s of sound. That is less
      // than the half minute between two looks at the folder, and so only the first song brings a
      // message.
      feed(r, song, 4096);
    }
    EXPECT_FALSE(r.writingStopped()) << "the channel goes on recording";
    EXPECT_EQ(r.recordingsWaiting(), 5u);
    EXPECT_EQ(ev.kept.size(), 1);
    const QStringList waiting = wavFiles(tempDir());
    ASSERT_EQ(waiting.size(), 5) << "every song sung meanwhile waits";
    for (const QString& w : waiting) EXPECT_EQ(readWav(w).samples.size(), songLength) << w.toStdString();
    EXPECT_EQ(ev.codes, std::vector<int>(6, kRecordingBegan)) << "each song counts as a recording";
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    ASSERT_EQ(ev.messages.size(), 1) << "told once at first: " << ev.messages.join(" | ").toStdString();
    EXPECT_TRUE(ev.messages[0].contains(noSpace)) << "the system's reason: " << ev.messages[0].toStdString();
    EXPECT_TRUE(ev.messages[0].contains(QStringLiteral("waiting in the temporary folder: 1 recording")))
        << ev.messages[0].toStdString();

    // Half a minute of sound later, still full: looked at again, and the count told.
    feed(r, silence(31 * kSampleRate), 4096);
    ASSERT_EQ(ev.messages.size(), 2) << ev.messages.join(" | ").toStdString();
    EXPECT_TRUE(ev.messages[1].contains(noSpace)) << ev.messages[1].toStdString();
    EXPECT_TRUE(ev.messages[1].contains(QStringLiteral("waiting in the temporary folder: 5 recordings")))
        << ev.messages[1].toStdString();
    // Lists every file, not just recordings, so that a partial copy under some other name would be
    // found as well. Only the first song and the file that fills the disk may be there.
    EXPECT_EQ(QDir(stage1Dir()).entryList(QDir::Files, QDir::Name),
              (QStringList{QFileInfo(first).fileName(), QStringLiteral("filler")}))
        << "no part of a copy is left on the full disk";

    // Room again: within the next half minute of sound all are kept, oldest first.
    disk.free();
    // No new song is fed: the waiting recordings must be brought in by the passing of sound alone.
    feed(r, silence(31 * kSampleRate), 4096);
    EXPECT_EQ(r.recordingsWaiting(), 0u);
    ASSERT_EQ(ev.kept.size(), 6);
    // The first entry of ev.kept is the song kept before the disk was full, so the waiting ones
    // start at index 1.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(QFileInfo(ev.kept[i + 1]).fileName(), QFileInfo(waiting[i]).fileName()) << "in order, names unchanged";
    ASSERT_EQ(ev.messages.size(), 3);
    EXPECT_TRUE(ev.messages[2].contains(QStringLiteral("5 recordings that waited"))) << ev.messages[2].toStdString();
  }
  // Read again after the recorder is gone, so its destruction must not have removed, shortened or
  // announced anything.
  const QStringList kept = wavFiles(stage1Dir());
  ASSERT_EQ(kept.size(), 6) << "none lost";
  for (const QString& k : kept) EXPECT_EQ(readWav(k).samples.size(), songLength) << k.toStdString();
  EXPECT_TRUE(wavFiles(tempDir()).isEmpty());
  EXPECT_EQ(ev.messages.size(), 3) << "nothing left to tell at the end";
}

}  // namespace
