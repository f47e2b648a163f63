// The recording component end to end through PortAudio, on the file-backed ALSA test
// device "birdbox": what is in its input file is heard by the birds, what they play
// ends up in its output file. The device is not paced in real time, so tests wait for
// files and notifications, never for a duration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <functional>

#include "platform/prompts.h"
#include "recording/component/audio_devices.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/test_devices.h"
#include "support/wait.h"
#include "support/stationhome.h"

using namespace tirra::test;

namespace {

// Samples expected before the first sample of a song in its file. addBird stores it as long value
// 17, and at 44100 Hz it is 100 ms.
constexpr int kPre = 4410;
// Samples expected after a song's last sample. It must agree with long value 3 in addBird: 100 ms
// at 44100 Hz is 4410 samples, so a change to one needs the same change to the other.
constexpr int kPost = 4410;


// Joins the parts in the order given, so a sample's index in the result is the sum of the lengths
// before it. The tests rely on this to say where a song lies in the input.
Samples concat(std::initializer_list<Samples> parts) {
  Samples all;
  for (const Samples& p : parts) append(all, p);
  return all;
}

// Holds one engine with its birds and a log of their notifications. The test device is shared by
// the whole process, so what it has played is forgotten before each test.
class BirdBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BirdBox::instance(); }
  void SetUp() override { BirdBox::instance().forgetPlayed(); }
  // Runs after a failed ASSERT too, so a running engine does not outlive its test. Most tests have
  // stopped the engine by then, so StopEngine has to accept a second call.
  void TearDown() override { engine->StopEngine(); }

  // A channel set up as the station sets it, listening to one input of the test device.
  TztBird* addBird(int input, std::int32_t state) {
    // The window is handed over as parent and nothing here deletes the bird; the vector below
    // holds plain pointers for lookup.
    auto* bird = new TztBird(&window);
    // Taken before push_back, so the first bird is number 0 and gets letter a, name bird1 and
    // folder in1; the second gets b, bird2 and in2. The tests find files by these names, so the
    // order of the addBird calls matters.
    const int n = static_cast<int>(birds.size());
    bird->SetStringValue(0, QString(QChar('a' + n)));
    bird->SetStringValue(5, QStringLiteral("bird%1").arg(n + 1));
    bird->SetStringValue(1, QStringLiteral("c:\\tirra\\tmpSound\\"));
    // The station's path form; the files turn up below the test's home folder, where stage1 looks
    // for them.
    bird->SetStringValue(3, QStringLiteral("c:\\tirra\\in%1\\").arg(n + 1));
    bird->SetStringValue(9, QStringLiteral("ALSA"));
    bird->SetStringValue(10, QString::fromLatin1(BirdBox::kName));
    // Counted from 0: a stored 2 is shown to the user as input 3.
    bird->SetLongValue(21, input);
    bird->SetLongValue(2, 10000);
    bird->SetLongValue(3, 100);
    bird->SetLongValue(6, 30000);
    bird->SetLongValue(7, 10);
    bird->SetLongValue(17, kPre);
    bird->SetLongValue(16, 1);
    bird->SetLongValue(15, 500);
    bird->SetFloatValue(0, 0.0f);
    bird->SetFloatValue(1, 1.0f);
    bird->SetLongValue(0, state);
    engine->addBird(bird);
    // Connected without a context object, so the lambda runs in whichever thread emits the signal.
    // That is what makes the thread check mean something, and one notification from another thread
    // leaves onUiThread false for good.
    QObject::connect(bird, &TztBird::OnBirdNotification, [this](TztBird* sender, int code) {
      onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
      events.emplace_back(sender, code);
    });
    birds.push_back(bird);
    return bird;
  }
  // Takes the index into birds, not the folder's number: stage1(0) is in1.
  QString stage1(int n) const { return home.path() + QStringLiteral("/tirra/in%1").arg(n + 1); }
  QString temp() const { return home.path() + QStringLiteral("/tirra/tmpSound"); }
  // Counts one code for one bird, so notifications of other channels in the same log do not
  // disturb it.
  int count(TztBird* bird, int code) const {
    int c = 0;
    for (const auto& e : events) c += e.first == bird && e.second == code;
    return c;
  }

  // Declared before the window so that it is destroyed after it: the home folder is still there
  // while the window takes down its children.
  StationHome home;
  QWidget window;
  TztBirdEngine* engine = new TztBirdEngine(&window);
  std::vector<TztBird*> birds;
  std::vector<std::pair<TztBird*, int>> events;
  bool onUiThread = true;
};

// Checks the device list first and then the dialog, so a missing test device fails here with a
// clear cause and not as a wrong dialog choice. Ten inputs and two outputs are the least the other
// tests use.
TEST_F(BirdBoxTest, TheDeviceIsListedAndChosenInTheSetupDialog) {
  {
    tirra::rec::AudioSession session;
    ASSERT_TRUE(session.ok()) << session.error().toStdString();
    const auto box = tirra::rec::findDevice(session.devices(), QStringLiteral("ALSA"), QString::fromLatin1(BirdBox::kName));
    ASSERT_TRUE(box.has_value());
    EXPECT_GE(box->maxInputs, 10);
    EXPECT_GE(box->maxOutputs, 2);
  }
  tirra::ScopedScriptedPrompts prompts;
  // Called with the open dialog in place of a user; the returned code is the dialog's result.
  prompts.dialogScripts.push_back([](QDialog* d) {
    auto* in = d->findChild<QComboBox*>(QStringLiteral("inputDevice"));
    auto* out = d->findChild<QComboBox*>(QStringLiteral("outputDevice"));
    // Without both boxes the dialog is rejected and nothing is stored, so the checks below fail
    // instead of the script using a null pointer.
    if (!in || !out) return int(QDialog::Rejected);
    in->setCurrentIndex(in->findText(QStringLiteral("birdbox (ALSA)")));
    // Index 2 is the third entry: it is stored as 2 and shown as "input 3". The output's index 1
    // becomes "output 2" in the same way.
    d->findChild<QComboBox*>(QStringLiteral("inputChannel"))->setCurrentIndex(2);
    out->setCurrentIndex(out->findText(QStringLiteral("birdbox (ALSA)")));
    d->findChild<QComboBox*>(QStringLiteral("outputChannel"))->setCurrentIndex(1);
    return int(QDialog::Accepted);
  });
  TztBird bird;
  bird.InvokeConfigureDlg();
  EXPECT_EQ(bird.GetStringValue(9), QStringLiteral("ALSA"));
  EXPECT_EQ(bird.GetStringValue(10), QStringLiteral("birdbox"));
  EXPECT_EQ(bird.GetLongValue(21), 2);
  EXPECT_EQ(bird.GetStringValue(6), QStringLiteral("birdbox (ALSA), input 3"));
  EXPECT_EQ(bird.GetStringValue(11), QStringLiteral("ALSA"));
  EXPECT_EQ(bird.GetStringValue(12), QStringLiteral("birdbox"));
  EXPECT_EQ(bird.GetLongValue(27), 1);
  EXPECT_EQ(bird.GetStringValue(7), QStringLiteral("birdbox (ALSA), output 2"));
}

// Each input differs in song start, length and loudness, so a channel that recorded its
// neighbour's input would fail on length or content.
TEST_F(BirdBoxTest, TenChannelsEachRecordTheSongOnTheirOwnInput) {
  std::vector<Samples> inputs;
  std::vector<std::size_t> songStart, songLength;
  for (int k = 0; k < 10; ++k) {
    // Starts lie 2205 samples (50 ms) apart, from 10000 for the first to 29845 for the tenth. The
    // earliest leaves more than kPre samples of silence in front, so songStart - kPre cannot go
    // below zero.
    songStart.push_back(static_cast<std::size_t>(10000 + 2205 * k));
    songLength.push_back(static_cast<std::size_t>(2001 + 100 * k));
    // Peaks run from 12000 to 25500: above the threshold of 10000 that addBird sets, and within
    // the 16-bit range.
    Samples s = concat({silence(songStart[k]), burst(songLength[k], 12000 + 1500 * k)});
    // Pads every input to 132300 samples. The longest content is 29845 + 2901 = 32746, so the
    // unsigned subtraction cannot wrap.
    append(s, silence(3 * 44100 - s.size()));
    inputs.push_back(s);
  }
  BirdBox::instance().setInput(inputs);
  for (int k = 0; k < 10; ++k) addBird(k, 1)->SetLongValue(11, 100);  // peaks that raise 5
  ASSERT_EQ(engine->StartEngine(), 0);
  // An empty view message after the start means that the channel had nothing to complain about
  // when its input was opened.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(birds[k]->viewMessage(), QString()) << k;
  // One condition for all ten channels: a check after the first file alone would race with those
  // whose song starts later.
  ASSERT_TRUE(waitFor([&] {
    for (int k = 0; k < 10; ++k)
      if (wavFiles(stage1(k)).size() != 1) return false;
    return true;
  })) << "every channel keeps its song";
  engine->StopEngine();
  // Delivers notifications still queued, which would otherwise be missing from the log compared
  // below.
  QCoreApplication::processEvents();
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    const QStringList files = wavFiles(stage1(k));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith(QStringLiteral("bird%1_%2_").arg(k + 1).arg(QChar('a' + k))));
    const WavContent w = readWav(files[0]);
    // For the first channel 4410 + 2001 + 4410 = 10821 samples, for the tenth 11721.
    ASSERT_EQ(w.samples.size(), kPre + songLength[k] + kPost);
    // The file begins kPre samples before the song, so the first channel's is compared from input
    // sample 10000 - 4410 = 5590. The length asserted above keeps the comparison inside the input.
    EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), inputs[k].begin() + static_cast<long>(songStart[k] - kPre)))
        << "the file holds this input's sound, sample for sample";
    // Keeps only this bird's codes, in order of arrival; the order between different channels is
    // left open.
    std::vector<int> codes;
    for (const auto& e : events)
      if (e.first == birds[k]) codes.push_back(e.second);
    EXPECT_EQ(codes, (std::vector<int>{2, 5})) << "one recording, its peak count reached once, in that order";
  }
  // A finished recording leaves nothing behind in the temporary folder.
  EXPECT_TRUE(wavFiles(temp()).isEmpty());
  EXPECT_TRUE(onUiThread);
}

TEST_F(BirdBoxTest, SlaveRecordsItsOwnInputWhileTheMasterRecords) {
  const Samples song = concat({silence(10000), burst(4001, 20000), silence(2 * 44100)});
  // Peaks of 3000 stay under the threshold of 10000, so this input cannot start a recording by
  // itself. A file from it can only come from following the master.
  const Samples quiet = tone(song.size(), 3000, 700.0);
  BirdBox::instance().setInput({song, quiet});
  TztBird* master = addBird(0, 1);
  TztBird* slave = addBird(1, 9);
  // Names the master by its letter, string value 0, which is a because the master was added first.
  slave->SetStringValue(8, QStringLiteral("a"));
  ASSERT_EQ(engine->StartEngine(), 0);
  // Both files are waited for, since the two channels need not finish theirs at the same moment.
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1(0)).size() == 1 && wavFiles(stage1(1)).size() == 1; }));
  engine->StopEngine();
  QCoreApplication::processEvents();  // notifications queued before the stop
  const WavContent m = readWav(wavFiles(stage1(0))[0]);
  const WavContent s = readWav(wavFiles(stage1(1))[0]);
  ASSERT_EQ(m.samples.size(), std::size_t{kPre + 4001 + kPost});
  ASSERT_EQ(s.samples.size(), m.samples.size());
  // The master's file starts at input sample 5590 and holds 12821 samples. The slave's must match
  // its own input over just that range, which shows that the two are aligned to the sample.
  EXPECT_TRUE(std::equal(s.samples.begin(), s.samples.end(), quiet.begin() + (10000 - kPre)))
      << "the slave's file covers the same stretch of its own input";
  EXPECT_EQ(count(master, 2), 1);
  // Notification 2 comes for the master's recording only; the slave writes its file without one.
  EXPECT_EQ(count(slave, 2), 0);
}

TEST_F(BirdBoxTest, SuspendedChannelRecordsNothing) {
  BirdBox::instance().setInput({concat({silence(10000), burst(4001, 20000), silence(44100)})});
  TztBird* bird = addBird(0, 1);
  // Set before the start, so that the burst cannot be recorded before the suspension takes effect.
  bird->SetLongValue(10, 1);
  ASSERT_EQ(engine->StartEngine(), 0);
  // An empty folder proves something only once the burst has gone by. It ends at sample 14001 and
  // the wait goes on past 132300, far beyond the 4410 samples that would close a recording.
  ASSERT_TRUE(waitFor([&] { return bird->status().samplesProcessed > 3 * 44100; }));
  engine->StopEngine();
  // Stopping the engine must not lift the suspension.
  EXPECT_EQ(bird->GetLongValue(10), 1);
  EXPECT_TRUE(wavFiles(stage1(0)).isEmpty());
  EXPECT_TRUE(wavFiles(temp()).isEmpty());
  EXPECT_EQ(count(bird, 2), 0);
}

// Long value 8 carries the commands: 1 opens an epoch, 2 closes it. The tone's peaks of 5000 are
// under the threshold, so the files come from the commands and not from the sound.
TEST_F(BirdBoxTest, SimpleRecordingOpensAndKeepsAnEpochPerCommand) {
  BirdBox::instance().setInput({tone(44100, 5000, 440.0)});
  TztBird* bird = addBird(0, 5);
  ASSERT_EQ(engine->StartEngine(), 0);
  // Reads the count afresh on each call and waits until over 20000 further samples are processed.
  // Each epoch spans one such wait, hence the 20000 samples that each file must hold at the end.
  auto waitForMoreSound = [&] {
    const std::uint64_t from = bird->status().samplesProcessed;
    return waitFor([&] { return bird->status().samplesProcessed > from + 20000; });
  };
  // Sound passes before any command is given. If it were recorded, there would be a third file in
  // the end.
  ASSERT_TRUE(waitForMoreSound());
  bird->SetLongValue(8, 1);
  ASSERT_TRUE(waitForMoreSound());
  bird->SetLongValue(8, 1);  // a new epoch: the first file is closed and kept
  ASSERT_TRUE(waitForMoreSound());
  bird->SetLongValue(8, 2);
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1(0)).size() == 2; }));
  // More sound after the closing command, so the count of two files below also covers the time
  // after it.
  ASSERT_TRUE(waitForMoreSound());
  engine->StopEngine();
  const QStringList files = wavFiles(stage1(0));
  ASSERT_EQ(files.size(), 2) << "nothing is recorded after the epoch closed";
  for (const QString& f : files) EXPECT_GE(readWav(f).samples.size(), std::size_t{20000});
  // The command can still be read back after it has been carried out.
  EXPECT_EQ(bird->GetLongValue(8), 2);
  EXPECT_EQ(count(bird, 2), 0);
}

TEST_F(BirdBoxTest, EngineStopClosesAnOpenRecordingProperly) {
  // A song that never ends before the stop: the file is closed and kept by the rules.
  BirdBox::instance().setInput({concat({silence(10000), tone(44100, 20000, 3000.0)})});
  TztBird* bird = addBird(0, 1);
  bird->SetLongValue(6, 1000000);
  bird->SetLongValue(3, 10000);  // ten seconds after the last peak: still recording at stop
  ASSERT_EQ(engine->StartEngine(), 0);
  // By then the tone, which ends at sample 54100, is over, and the 441000 samples that would close
  // the file after its last peak are far from over. The recording has to be open.
  ASSERT_TRUE(waitFor([&] { return bird->status().samplesProcessed > 2 * 44100; }));
  EXPECT_TRUE(bird->status().recording);
  engine->StopEngine();
  const QStringList files = wavFiles(stage1(0));
  ASSERT_EQ(files.size(), 1);
  const WavContent w = readWav(files[0]);
  ASSERT_TRUE(w.ok);
  // The file starts at sample 5590, so 4410 + 44100 = 48510 samples just reach the tone's end at
  // 54100. More than that shows that the sound up to the stop was written as well.
  EXPECT_GT(w.samples.size(), std::size_t{kPre + 44100});
  EXPECT_TRUE(wavFiles(temp()).isEmpty());
}

// Two channels get the same sound but only one has an impossible folder, so the second shows that
// a failure stays with its channel.
TEST_F(BirdBoxTest, UnwritableFolderStopsTheChannelsWritingWithAMessageOnItsView) {
  BirdBox::instance().setInput({concat({silence(10000), burst(4001, 20000), silence(44100)}),
                                concat({silence(10000), burst(4001, 20000), silence(44100)})});
  // Opening a file for writing does not create the folders above it, so the parent has to exist
  // first.
  QDir().mkpath(home.path() + "/tirra");
  QFile blocker(home.path() + "/tirra/blocked");  // a file where a folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TztBird* blocked = addBird(0, 1);
  // Must follow addBird, which sets the usual temporary folder. No folder can be made below an
  // ordinary file, whatever rights the user has.
  blocked->SetStringValue(1, QStringLiteral("c:\\tirra\\blocked\\tmp\\"));
  TztBird* fine = addBird(1, 1);
  // The start succeeds all the same: a folder that cannot be written is reported by its channel,
  // not by the engine.
  ASSERT_EQ(engine->StartEngine(), 0);
  ASSERT_TRUE(waitFor([&] { return blocked->viewMessage().startsWith(QStringLiteral("Recording stopped")); }))
      << blocked->viewMessage().toStdString();
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1(1)).size() == 1; })) << "the other channel records on";
  engine->StopEngine();
  EXPECT_TRUE(wavFiles(stage1(0)).isEmpty());
  EXPECT_EQ(fine->viewMessage(), QString());
}

// A recording as a crash leaves it: the header's sizes still 0, the last sample cut in half.
void leaveUnfinished(const QString& path, const Samples& sound) {
  ASSERT_TRUE(writeWav(path, sound));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // The two sizes stand at bytes 4 and 40 only in a header of exactly 44 bytes. With a longer one
  // the zeros below would fall on other fields, so this is checked before anything is overwritten.
  ASSERT_EQ(f.size(), 44 + 2 * static_cast<qint64>(sound.size())) << "a plain 44-byte header";
  const char zero[4] = {0, 0, 0, 0};
  f.seek(4);
  f.write(zero, 4);
  f.seek(40);
  f.write(zero, 4);
  // One byte after the last whole sample makes the length of the sound odd, as when writing stops
  // in the middle of a 16-bit sample.
  f.seek(f.size());
  f.write("\x01", 1);
}

TEST_F(BirdBoxTest, RecordingsLeftUnfinishedByACrashAreRepairedAndKeptOrDeletedByTheKeepRule) {
  QDir().mkpath(temp());
  // 4410 + 20001 + 4410 = 28821 samples, or 0.65 s, which the message rounds to 0.7 s.
  const Samples song = concat({silence(4410), burst(20001, 20000), silence(4410)});
  leaveUnfinished(temp() + "/bird1_a_2026-03-01_23-59-58-000.wav", song);
  // Carries another bird name but the letter a, and it is still handled by channel a: the letter
  // decides whose file it is. Its peaks of 3000 do not reach the threshold, so it counts 0 of the
  // 10 needed.
  leaveUnfinished(temp() + "/oldname_a_2026-03-01_23-00-00-000.wav", tone(44100, 3000, 500.0));  // no peaks
  leaveUnfinished(temp() + "/bird2_b_2026-03-01_23-30-00-000.wav", song);  // channel b is not active
  QFile cut(temp() + "/bird1_a_2026-03-02_00-00-00-000.wav");  // cut within its header
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  cut.write("RIFF\0\0\0\0WAVEfmt ");
  cut.close();

  // Silence, so that the only file in the channel's folder at the end is the repaired one.
  BirdBox::instance().setInput({silence(44100)});
  TztBird* bird = addBird(0, 1);
  addBird(1, 0);
  QStringList said;
  // Connected before the start, because the messages about old recordings come once the engine
  // starts.
  QObject::connect(bird, &TztBird::OnBirdMessage, [&](TztBird*, const QString& text) { said << text; });
  ASSERT_EQ(engine->StartEngine(), 0);
  ASSERT_TRUE(waitFor([&] { return said.size() == 3; })) << said.join("\n").toStdString();
  // The channel goes on to process a full second of sound after the repairs, so these do not keep
  // it from its input.
  ASSERT_TRUE(waitFor([&] { return bird->status().samplesProcessed > 44100; }));
  engine->StopEngine();

  const QStringList kept = wavFiles(stage1(0));
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(QFileInfo(kept[0]).fileName(), "bird1_a_2026-03-01_23-59-58-000.wav");
  const WavContent w = readWav(kept[0]);
  ASSERT_TRUE(w.ok);
  EXPECT_EQ(w.samples, song) << "the sizes follow the sound; the half sample is dropped";
  EXPECT_EQ(QFileInfo(kept[0]).size(), 44 + 2 * static_cast<qint64>(song.size()));
  EXPECT_EQ(wavFiles(temp()), QStringList{temp() + "/bird2_b_2026-03-01_23-30-00-000.wav"})
      << "the other two are deleted; another channel's file is left to it";
  // Oldest first, each said with what was done.
  EXPECT_TRUE(said[0].startsWith("Recording left unfinished by the last run, oldname_a_2026-03-01_23-00-00-000.wav: "
                                 "repaired (1.0 s, 0 peaks, 10 needed) and deleted by the keep rule"))
      << said[0].toStdString();
  EXPECT_TRUE(said[1].contains("bird1_a_2026-03-01_23-59-58-000.wav: repaired (0.7 s, "))
      << said[1].toStdString();
  EXPECT_TRUE(said[1].contains(" and kept as " + kept[0])) << said[1].toStdString();
  EXPECT_TRUE(said[2].endsWith("bird1_a_2026-03-02_00-00-00-000.wav: held no sound and was deleted")) << said[2].toStdString();
  EXPECT_EQ(bird->viewMessage(), said[2]) << "the channel's view shows them";
}

// ---------------------------------------------------------------- playback

class PlaybackTest : public BirdBoxTest {
 protected:
  // Sets up a bird for playback only. The input device given by addBird is cleared again, and the
  // output, counted from 0, is set in its place. The volume is in hundredths of a decibel: 0
  // leaves the sound alone and -600 is -6 dB.
  TztBird* addPlayer(int output, const QString& soundFile, std::int32_t volume) {
    TztBird* bird = addBird(0, 0);  // inactive: playback needs no recording
    bird->SetStringValue(10, QString());
    bird->SetStringValue(11, QStringLiteral("ALSA"));
    bird->SetStringValue(12, QString::fromLatin1(BirdBox::kName));
    bird->SetLongValue(27, output);
    bird->SetStringValue(2, soundFile);
    bird->SetLongValue(13, volume);
    return bird;
  }
  // Where a sound begins in what was played (its first sample is its loudest).
  static long findStart(const Samples& played, std::size_t from = 0) {
    // Relies on the output being exactly zero outside sounds. Passing the end of one playback as
    // the start finds the next; -1 means silence to the end, also when the start is past the end.
    for (std::size_t i = from; i < played.size(); ++i)
      if (played[i] != 0) return static_cast<long>(i);
    return -1;
  }
};

// Two birds play on different outputs of the same device at once, so each output is checked for
// its own sound, and a's also for a second playback.
TEST_F(PlaybackTest, PlaysTheFileScaledByTheVolumeOnTheBirdsOutputThen6) {
  QDir().mkpath(home.path() + "/songs");
  const Samples songA = burst(22051, 16000, 100);
  const Samples songB = burst(11001, -12000, 50);
  ASSERT_TRUE(writeWav(home.path() + "/songs/a.wav", songA));
  ASSERT_TRUE(writeWav(home.path() + "/songs/b.wav", songB));
  TztBird* a = addPlayer(0, QStringLiteral("c:\\songs\\a.wav"), 0);
  TztBird* b = addPlayer(1, QStringLiteral("c:\\songs\\b.wav"), -600);  // -6 dB
  // What the device had been given when notification 6 arrived.
  std::vector<std::size_t> handedOverAt6;
  // The count is read inside the notification, while the device stands where it stood when 6 was
  // raised. Read after the wait, it would have moved on and would prove nothing.
  QObject::connect(a, &TztBird::OnBirdNotification, [&](TztBird*, int code) {
    if (code == 6) handedOverAt6.push_back(BirdBox::instance().framesHandedOver(2));
  });
  // The device is shared between tests, so progress is measured from here and not from zero.
  const std::int64_t drainedBefore = BirdBox::instance().output().drained();
  ASSERT_EQ(engine->StartEngine(), 0);
  // The output plays (silence) from the start, so that a sound begins in its next period.
  ASSERT_TRUE(waitFor([&] { return BirdBox::instance().output().drained() > drainedBefore; }));
  EXPECT_TRUE(BirdBox::instance().played(2, 0).size() > 0 && findStart(BirdBox::instance().played(2, 0)) == -1);
  a->TriggerSound();
  b->TriggerSound();
  ASSERT_TRUE(waitFor([&] { return count(a, 6) == 1 && count(b, 6) == 1; }));
  a->TriggerSound();  // a second playback on the output that kept running
  ASSERT_TRUE(waitFor([&] { return count(a, 6) == 2; }));
  engine->StopEngine();
  // What was played is looked at only after the output has emptied; before that the end of the
  // last sound could still be missing.
  ASSERT_TRUE(BirdBox::instance().output().waitUntilEmpty());

  const Samples outA = BirdBox::instance().played(2, 0);
  const long startA = findStart(outA);
  ASSERT_GE(startA, 0);
  ASSERT_GE(outA.size(), static_cast<std::size_t>(startA) + songA.size());
  EXPECT_TRUE(std::equal(songA.begin(), songA.end(), outA.begin() + startA)) << "volume 0 plays the file as it is";
  // Searches from the end of the first playback. From startA it would find the same sound again.
  const long secondA = findStart(outA, static_cast<std::size_t>(startA) + songA.size());
  ASSERT_GE(secondA, 0) << "the second playback";
  ASSERT_GE(outA.size(), static_cast<std::size_t>(secondA) + songA.size());
  EXPECT_TRUE(std::equal(songA.begin(), songA.end(), outA.begin() + secondA));

  const Samples outB = BirdBox::instance().played(2, 1);
  const long startB = findStart(outB);
  ASSERT_GE(startB, 0);
  // 10 to the power -0.3 is about 0.501, so b's first sample of -12000 is expected as -6014.
  const float gain = std::pow(10.0f, -600 / 2000.0f);
  int worst = 0;
  for (std::size_t i = 0; i < songB.size(); ++i)
    worst = std::max(worst, std::abs(outB[static_cast<std::size_t>(startB) + i] - static_cast<int>(std::lround(songB[i] * gain))));
  // One step of difference is allowed for rounding when the volume is applied.
  EXPECT_LE(worst, 1) << "output 2 carries b's sound at -6 dB";
  EXPECT_EQ(findStart(outB, static_cast<std::size_t>(startB) + songB.size()), -1) << "b played once";

  // 6 comes once the device has the sound's end: the file device writes what it plays a
  // buffer of its own (1024 frames here) behind the stream, as a card plays it.
  constexpr std::size_t kDeviceBuffer = 1024;
  ASSERT_EQ(handedOverAt6.size(), 2u);
  EXPECT_GE(handedOverAt6[0] + kDeviceBuffer, static_cast<std::size_t>(startA) + songA.size())
      << "6 comes after the sound has played";
  EXPECT_GE(handedOverAt6[1] + kDeviceBuffer, static_cast<std::size_t>(secondA) + songA.size());
  EXPECT_TRUE(onUiThread);
}

TEST_F(PlaybackTest, MissingFileRaises7AtOnceAndSaysSoOnTheView) {
  TztBird* bird = addPlayer(0, QStringLiteral("c:\\songs\\not-there.wav"), 0);
  ASSERT_EQ(engine->StartEngine(), 0);
  bird->TriggerSound();
  // Code 7 is the answer for a sound that cannot be played, and it replaces 6: the next check
  // makes sure that both do not come.
  ASSERT_TRUE(waitFor([&] { return count(bird, 7) == 1; }, 2000));
  EXPECT_EQ(count(bird, 6), 0);
  EXPECT_TRUE(bird->viewMessage().contains(QStringLiteral("not found"))) << bird->viewMessage().toStdString();
  // An unreadable file the same way.
  QDir().mkpath(home.path() + "/songs");
  QFile junk(home.path() + "/songs/junk.wav");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is not a sound file");
  junk.close();
  // Changed while the engine runs: the next trigger uses the new name, without a restart.
  bird->SetStringValue(2, QStringLiteral("c:\\songs\\junk.wav"));
  bird->TriggerSound();
  ASSERT_TRUE(waitFor([&] { return count(bird, 7) == 2; }, 2000));
  EXPECT_TRUE(bird->viewMessage().contains(QStringLiteral("cannot read"))) << bird->viewMessage().toStdString();
  // A sound that fails must not bring down the engine.
  EXPECT_TRUE(engine->isRunning());
}

// Sounds asked for faster than they play: each is answered exactly once, with 6 when it
// started (to its end, or cut short by the next) and with 7 and the reason when the next
// took its place before it started. A playback logged is thus a
// sound heard, or a sound the station was told of.
TEST_F(PlaybackTest, SoundsAskedForFasterThanTheyPlayAreEachAnsweredOnce) {
  QDir().mkpath(home.path() + "/songs");
  const Samples song = burst(22051, 16000, 100);
  ASSERT_TRUE(writeWav(home.path() + "/songs/a.wav", song));
  TztBird* bird = addPlayer(0, QStringLiteral("c:\\songs\\a.wav"), 0);
  QStringList told;
  QObject::connect(bird, &TztBird::OnBirdMessage, [&](TztBird*, const QString& m) { told << m; });
  ASSERT_EQ(engine->StartEngine(), 0);
  // Twelve sounds of half a second would take 6 s one after the other, but they are asked for
  // without a pause, so later ones overtake earlier ones.
  constexpr int kAsked = 12;
  for (int i = 0; i < kAsked; ++i) bird->TriggerSound();
  ASSERT_TRUE(waitFor([&] { return count(bird, 6) + count(bird, 7) == kAsked; }, 10000))
      << count(bird, 6) << " ended, " << count(bird, 7) << " not played";
  // The last sound has no successor to take its place, so at least one is heard.
  EXPECT_GE(count(bird, 6), 1);
  // Each 7 has its own message with the reason; the counts must agree.
  EXPECT_EQ(told.filter(QStringLiteral("not played")).size(), count(bird, 7));
  // Once everything is answered, no request is left waiting.
  EXPECT_EQ(bird->soundsAsked(), 0);
  engine->StopEngine();
  ASSERT_TRUE(BirdBox::instance().output().waitUntilEmpty());
  // Lets any late notification arrive before the total is checked again; a second answer to the
  // same sound would raise it above 12.
  QCoreApplication::processEvents();
  EXPECT_EQ(count(bird, 6) + count(bird, 7), kAsked) << "no answer twice";
  const Samples out = BirdBox::instance().played(2, 0);
  const long start = findStart(out);
  ASSERT_GE(start, 0);
}

}  // namespace
