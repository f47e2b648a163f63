// Recorded song as a channel's input, on a machine without any sound device: which files
// a file input takes and why it refuses the others, when its blocks are due, what it
// delivers into the channel's ring, and a song played through it becoming a kept
// recording by way of the setup dialog and the engine. Waits are for what arrives,
// never for a duration.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <random>

#include "platform/prompts.h"
#include "recording/component/block_pacer.h"
#include "recording/component/file_input.h"
#include "recording/component/song_files.h"
#include "recording/component/test_devices.h"
#include "recording/component/wav_files.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "support/stationhome.h"
#include "support/wait.h"

using namespace tirra::test;
using tirra::rec::BlockPacer;

namespace {

// Joins the parts in order, so the expected sound of a test can be written as the sequence in
// which it should arrive.
Samples concat(std::initializer_list<Samples> parts) {
  Samples all;
  for (const Samples& p : parts) append(all, p);
  return all;
}

// A WAV file of any layout libsndfile writes (the station's own writer makes mono 16-bit).
void writeSound(const QString& path, int rate, int channels, int subtype, sf_count_t frames) {
  // Cleared first because libsndfile expects unused fields to be zero. For writing, only rate,
  // channels and format need values.
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | subtype;
  SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // A frame holds one sample per channel, so stereo needs twice as many values as frames. The
  // value itself does not matter: these files are judged by their layout.
  std::vector<short> s(static_cast<std::size_t>(frames * channels), 1000);
  // Counts in frames, not samples, and converts the 16-bit values to the file's own sample format.
  sf_writef_short(f, s.data(), frames);
  sf_close(f);
}

// Writes exactly these bytes, with no sound header added, which allows empty files and files that
// are WAV in name only.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Gives each test a fresh temporary folder, removed with the fixture, so one test's files cannot
// appear in another's listing.
class SongFolder : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

// ---------------------------------------------------------------- which files play

TEST_F(SongFolder, EachFileThatCannotPlaySaysExactlyWhy) {
  ASSERT_TRUE(writeWav(path("good.wav"), tone(44100, 8000, 2000.0)));
  ASSERT_TRUE(writeWav(path("cut.wav"), tone(44100, 8000, 2000.0)));
  // Cuts the file but leaves its header as it was: 44100 samples of 2 bytes, 88200 in all, are
  // still announced while only 1000 bytes follow.
  ASSERT_TRUE(QFile::resize(path("cut.wav"), 44 + 1000));
  writeBytes(path("empty.wav"), {});
  writeBytes(path("notes.wav"), "These are the notes of Tuesday, not a sound at all.");
  ASSERT_TRUE(writeWav(path("fast.wav"), tone(48000, 8000, 2000.0), 48000));
  writeSound(path("stereo.wav"), 44100, 2, SF_FORMAT_PCM_16, 44100);
  writeSound(path("float.wav"), 44100, 1, SF_FORMAT_FLOAT, 44100);
  writeSound(path("byte.wav"), 44100, 1, SF_FORMAT_PCM_U8, 44100);

  // Pairs a file with the reason it cannot play; an empty reason means that it can. missing.wav is
  // never written, which is its case.
  const std::vector<std::pair<QString, QString>> cases = {
      {"good.wav", ""},
      {"missing.wav", "missing.wav: the file does not exist"},
      {"empty.wav", "empty.wav: the file is empty"},
      {"cut.wav", "cut.wav: the file is truncated: 88200 bytes of sound announced, 1000 present"},
      {"notes.wav", "notes.wav: not a WAV file"},
      {"fast.wav", "fast.wav is 48000 Hz; the station records at 44100 Hz"},
      {"stereo.wav", "stereo.wav has 2 channels; the station records one (mono)"},
      {"float.wav", "float.wav is not 16-bit PCM; the station records 16-bit PCM"},
      {"byte.wav", "byte.wav is not 16-bit PCM; the station records 16-bit PCM"},
  };
  for (const auto& [name, notice] : cases) {
    SCOPED_TRACE(name.toStdString());
    // The reason names the file without its folder, so the same text serves the single file here
    // and the folder's notices below.
    EXPECT_EQ(tirra::rec::songFileProblem(path(name)), notice);
    // Chosen alone, a file that cannot play is refused with the same reason.
    const tirra::rec::SongList one = tirra::rec::listSongs(path(name));
    if (notice.isEmpty()) {
      EXPECT_EQ(one.files, QStringList{path(name)});
      EXPECT_EQ(one.refusal, QString());
    } else {
      EXPECT_TRUE(one.files.isEmpty());
      // A path that does not exist is refused before any file is looked into, hence its own
      // wording with the full path. In the other cases the file's reason follows "invalid: ".
      EXPECT_EQ(one.refusal, name == "missing.wav" ? QStringLiteral("invalid: %1 does not exist").arg(path(name))
                                                   : QStringLiteral("invalid: ") + notice);
    }
  }

  // The folder: the good file plays, every other one is passed over with its notice, in
  // name order.
  const tirra::rec::SongList all = tirra::rec::listSongs(dir.path());
  // One playable file is enough for the folder to be accepted. The seven others that exist each
  // leave a notice, while missing.wav leaves none, since a listing cannot find it.
  EXPECT_EQ(all.files, QStringList{path("good.wav")});
  EXPECT_EQ(all.refusal, QString());
  EXPECT_EQ(all.notices, (QStringList{
                             "File input: byte.wav is not 16-bit PCM; the station records 16-bit PCM (skipped)",
                             "File input: cut.wav: the file is truncated: 88200 bytes of sound announced, 1000 present (skipped)",
                             "File input: empty.wav: the file is empty (skipped)",
                             "File input: fast.wav is 48000 Hz; the station records at 44100 Hz (skipped)",
                             "File input: float.wav is not 16-bit PCM; the station records 16-bit PCM (skipped)",
                             "File input: notes.wav: not a WAV file (skipped)",
                             "File input: stereo.wav has 2 channels; the station records one (mono) (skipped)",
                         }));
}

TEST_F(SongFolder, AFolderPlaysItsWavFilesInNameOrderAndRefusesWhenNoneCanPlay) {
  ASSERT_TRUE(QDir(dir.path()).mkpath("songs"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("none"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("bad"));
  // The names are chosen to settle the order: capitals sort before small letters, so A2.WAV comes
  // before a1.wav, where an order that ignores case would turn them round. The extension, in
  // contrast, is matched in either case.
  for (const char* name : {"songs/b.wav", "songs/A2.WAV", "songs/a1.wav"})
    ASSERT_TRUE(writeWav(path(name), tone(1000, 8000, 2000.0)));
  writeBytes(path("songs/readme.txt"), "not a song");
  writeBytes(path("none/readme.txt"), "not a song");
  ASSERT_TRUE(writeWav(path("bad/fast.wav"), tone(4800, 8000, 2000.0), 48000));

  const tirra::rec::SongList songs = tirra::rec::listSongs(path("songs"));
  EXPECT_EQ(songs.files, (QStringList{path("songs/A2.WAV"), path("songs/a1.wav"), path("songs/b.wav")}));
  // The text file beside the songs is passed over without a notice; notices are for WAV files that
  // cannot play.
  EXPECT_TRUE(songs.notices.isEmpty());

  struct Case {
    QString stored;
    QString refusal;
  };
  // Four refusals that a user has to tell apart: nothing chosen, a folder without WAV files, a
  // folder whose WAV files are all unusable, and a path that is gone.
  const std::vector<Case> refused = {
      {"", "invalid: no song file or folder is chosen"},
      {path("none"), "invalid: " + path("none") + " holds no WAV file"},
      {path("bad"), "invalid: " + path("bad") + " holds no WAV file that can be played"},
      {path("gone"), "invalid: " + path("gone") + " does not exist"},
  };
  for (const Case& c : refused) {
    const tirra::rec::SongList l = tirra::rec::listSongs(c.stored);
    EXPECT_TRUE(l.files.isEmpty()) << c.stored.toStdString();
    EXPECT_EQ(l.refusal, c.refusal);
  }
}

TEST_F(SongFolder, TheSetupDialogAcceptsOnlyAPathThatExistsAndFitsTheChannelsColumn) {
  // The name alone has 100 characters, so with the folder in front the path is over the limit. The
  // folder is created, so its length is the only thing wrong with it.
  const QString longFolder = path(QString(100, 'x'));
  ASSERT_TRUE(QDir().mkpath(longFolder));
  // The expected text is empty where the path is accepted. A path of blanks counts as no choice.
  const std::vector<std::pair<QString, QString>> cases = {
      {"", "Choose a WAV file or a folder of WAV files to play into this channel."},
      {"   ", "Choose a WAV file or a folder of WAV files to play into this channel."},
      {path("gone.wav"), path("gone.wav") + " does not exist."},
      {longFolder, QStringLiteral("The path is %1 characters long; a channel can store at most 100. Move the song "
                                  "files to a folder with a shorter path.")
                       .arg(longFolder.size())},
      {dir.path(), ""},
  };
  for (const auto& [stored, problem] : cases) EXPECT_EQ(tirra::rec::fileInputPathProblem(stored), problem) << stored.toStdString();
}

// ---------------------------------------------------------------- pacing

TEST(BlockPacing, BlocksFallDueAtTheTimeOfTheirLastFrameAndLateWakeUpsCatchUpWithoutDrift) {
  // An invented time: the pacer is told the time on each call and does not read a clock, so an
  // hour of pacing is tested without waiting for it.
  const BlockPacer::Clock::time_point t0{std::chrono::hours(1000)};
  // Blocks of 1024 frames at 44100 Hz, with at most 86 delivered in one call; 86 blocks are 88064
  // frames, just under two seconds.
  BlockPacer pacer(1024, 44100, 86);
  pacer.restart(t0);
  using ns = std::chrono::nanoseconds;
  // 1024 frames at 44100 Hz take 23 219 954.6 ns.
  EXPECT_EQ(pacer.take(t0 + ns(23219954)).deliver, 0u);
  // The due time is rounded up to a whole nanosecond. Rounded down, the block would be due before
  // its last frame had been played.
  EXPECT_EQ(pacer.nextDue(), t0 + ns(23219955));
  EXPECT_EQ(pacer.take(t0 + ns(23219955)).deliver, 1u);
  EXPECT_EQ(pacer.take(t0 + ns(23219955)).deliver, 0u) << "a block is delivered once";
  // Woken a second late: every block due by then, at once.
  EXPECT_EQ(pacer.take(t0 + std::chrono::milliseconds(1023)).deliver, 43u);

  // An hour of wake-ups each late by up to 30 ms delivers exactly the blocks of an hour.
  std::mt19937 random(7);
  // A block lasts about 23.2 ms, so a delay of up to 30 ms sometimes lets a second block fall due.
  // It is never near the limit of 86, so nothing may be skipped.
  std::uniform_int_distribution<int> late(0, 30'000'000);
  // The 1 and the 43 blocks already taken above; the pacer goes on from there without a restart.
  std::uint64_t delivered = 44;
  const auto end = t0 + std::chrono::hours(1);
  // Each wake-up is placed after the due time of the next block, not after the previous wake-up.
  // The last delay can jump past the hour, so the take after the loop fetches what was due by
  // then.
  for (auto t = pacer.nextDue(); t < end; t = pacer.nextDue() + ns(late(random))) {
    const BlockPacer::Due d = pacer.take(t);
    EXPECT_EQ(d.skipped, 0u);
    delivered += d.deliver;
  }
  delivered += pacer.take(end).deliver;
  // 158760000 frames make 155039 whole blocks, with a remainder of 64 frames.
  EXPECT_EQ(delivered, 3600u * 44100u / 1024u);
  // 155040 blocks of 1024 frames end 21768707.5 ns after the hour, rounded up. Adding up block
  // times that were each rounded to a nanosecond would be some 54 microseconds off here, so this
  // is the check that finds drift.
  EXPECT_EQ(pacer.nextDue(), t0 + ns(3600'000'000'000 + 21768708));  // the 155 040th block ends after the hour

  // Held up for ten seconds: two seconds' worth is delivered, the rest skipped and counted.
  pacer.restart(t0);
  // Ten seconds hold 430 whole blocks. The limit lets 86 through and the other 344 are counted as
  // skipped.
  const BlockPacer::Due held = pacer.take(t0 + std::chrono::seconds(10));
  EXPECT_EQ(held.deliver, 86u);
  EXPECT_EQ(held.skipped, 430u - 86u);
  // At 10.03 s the 431st block is due. The skipped ones do not come back, and the schedule has not
  // shifted.
  EXPECT_EQ(pacer.take(t0 + std::chrono::seconds(10) + ns(30'000'000)).deliver, 1u) << "then on time again";
}

// ---------------------------------------------------------------- what reaches the ring

TEST_F(SongFolder, AFolderPlaysInNameOrderWithTheGapBetweenAndLoopsNeverAheadOfTime) {
  const Samples first = burst(3001, 20000);
  const Samples second = tone(5000, 9000, 1500.0);
  // Written in the wrong order on purpose: the names decide what plays first, not the time of
  // writing. The third file is at 48000 Hz and must leave no trace in the sound, not even a gap.
  ASSERT_TRUE(writeWav(path("2_second.wav"), second));
  ASSERT_TRUE(writeWav(path("1_first.wav"), first));
  ASSERT_TRUE(writeWav(path("3_wrong_rate.wav"), tone(4800, 9000, 1500.0), 48000));
  const tirra::rec::SongList songs = tirra::rec::listSongs(dir.path());
  ASSERT_EQ(songs.files.size(), 2);
  // One second at 44100 Hz, matching the gap of 1 given to the input below.
  const Samples gap = silence(44100);
  Samples expected;
  // Two full rounds of 96201 samples and the first song again: 195403 samples, or about 4.4 s. The
  // repeated song shows that the gap also stands between the last file and the first.
  for (int round = 0; round < 2; ++round) append(expected, concat({first, gap, second, gap}));
  append(expected, first);

  // Nothing is taken out while the input plays, so the ring has to hold everything. Its 1048576
  // samples are more than 23 s of sound, well above what is expected, and the overflow count at
  // the end must be 0.
  tirra::rec::SpscRing<std::int16_t> ring(std::size_t{1} << 20);
  tirra::rec::FileInput input(dir.path(), songs.files, 1, &ring);
  EXPECT_TRUE(input.feeds(&ring));
  // Taken before the start, so the elapsed time is never shorter than the input's own. The other
  // way round, a correct input could seem to be ahead.
  const auto before = std::chrono::steady_clock::now();
  ASSERT_EQ(input.start(), QString());
  std::size_t seen = 0;
  ASSERT_TRUE(waitFor([&] {
    // The ring is read before the clock, for the same reason: time passing between the two can
    // only loosen the limit.
    seen = ring.available();
    // Never ahead of the clock: no more than the whole blocks due by now.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    // Rounded down to whole blocks: after 0.05 s, 2205 frames are due, which allows two blocks, or
    // 2048 samples.
    EXPECT_LE(seen, static_cast<std::size_t>(elapsed * 44100 / 1024) * 1024);
    EXPECT_EQ(seen % 1024, 0u) << "whole blocks only";
    return seen >= expected.size();
  }));
  // An empty text means that the input has not failed.
  EXPECT_EQ(input.failure(std::chrono::steady_clock::now(), std::chrono::seconds(60)), QString());
  // Stopped before the ring is emptied, so that no block arrives between asking for the amount and
  // taking it out.
  input.stop();
  Samples got(ring.available());
  ring.pop(got.data(), got.size());
  // Whole blocks overshoot the expected length, so the rest is cut off before the comparison.
  got.resize(expected.size());
  EXPECT_TRUE(got == expected) << "first file, one second of silence, second file, silence, and again";
  EXPECT_EQ(input.overflows(), 0u);
}

// ---------------------------------------------------------------- through the engine

constexpr int kPre = 4410;
// Follows from long value 3 in addBird: 100 ms at 44100 Hz. The expected file length is wrong if
// only one of the two is changed.
constexpr int kPost = 4410;

// An engine on a machine without sound devices. What gets recorded here can only have come from a
// file.
class FileInputEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { selectNoSoundDevice(); }
  void TearDown() override { engine->StopEngine(); }

  // Leaves the input unset; each test chooses it through the dialog or by storing the values.
  // Letter and folder are fixed, so this fixture is meant for one bird in a test.
  TztBird* addBird() {
    auto* bird = new TztBird(&window);
    bird->SetStringValue(0, QStringLiteral("a"));
    bird->SetStringValue(5, QStringLiteral("tutee"));
    bird->SetStringValue(1, QStringLiteral("c:\\tirra\\tmpSound\\"));
    bird->SetStringValue(3, QStringLiteral("c:\\tirra\\in1\\"));
    bird->SetLongValue(2, 10000);  // threshold
    bird->SetLongValue(3, 100);    // ms after the last sound
    bird->SetLongValue(6, 30000);
    bird->SetLongValue(7, 10);     // peaks to keep
    bird->SetLongValue(17, kPre);
    bird->SetLongValue(16, 1);
    bird->SetLongValue(15, 500);
    bird->SetFloatValue(0, 0.0f);
    bird->SetFloatValue(1, 1.0f);
    bird->SetLongValue(0, 1);  // active, triggered recording
    engine->addBird(bird);
    QObject::connect(bird, &TztBird::OnBirdMessage, [this](TztBird*, const QString& text) { messages << text; });
    return bird;
  }
  QString stage1() const { return home.path() + QStringLiteral("/tirra/in1"); }
  QString songPath(const QString& name) const { return songs.filePath(name); }

  StationHome home;
  // Apart from the station's home, so that songs to be played and recordings made from them cannot
  // be mistaken for each other.
  QTemporaryDir songs;
  QWidget window;
  TztBirdEngine* engine = new TztBirdEngine(&window);
  QStringList messages;
};

// Picks the file input in the channel's setup dialog as a user does, and presses OK.
auto chooseFile(const QString& file, int gap) {
  // Captures copies, because the script runs later, when chooseFile has long returned.
  return [file, gap](QDialog* d) {
    auto* device = d->findChild<QComboBox*>(QStringLiteral("inputDevice"));
    device->setCurrentIndex(device->findText(QStringLiteral("File or folder…")));
    d->findChild<QLineEdit*>(QStringLiteral("inputFile"))->setText(file);
    d->findChild<QSpinBox*>(QStringLiteral("inputGap"))->setValue(gap);
    // Pressing the real button runs the dialog's own check of the path, which returning Accepted
    // from here would bypass.
    d->findChild<QDialogButtonBox*>(QStringLiteral("buttons"))->button(QDialogButtonBox::Ok)->click();
    // After a refused OK the dialog is still open and its result is still Rejected; after an
    // accepted one it is Accepted.
    return d->result();
  };
}

TEST_F(FileInputEngine, ASongPlayedFromAFileBecomesAKeptRecordingWithoutASoundCard) {
  // The burst starts at sample 10000 and has 20000 samples of silence after it, so both the 4410
  // before and the 4410 after come from the file itself, not from the gap.
  const Samples song = concat({silence(10000), burst(4001, 20000), silence(20000)});
  ASSERT_TRUE(writeWav(songPath("song.wav"), song));
  TztBird* bird = addBird();
  {
    tirra::ScopedScriptedPrompts prompts;
    prompts.dialogScripts.push_back(chooseFile(songPath("song.wav"), 2));
    bird->InvokeConfigureDlg();
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
  }
  // For a file input the same three fields take on another meaning: "File" in place of the sound
  // system, the path in place of the device, and the gap in seconds in place of the input's
  // number.
  EXPECT_EQ(bird->GetStringValue(9), QStringLiteral("File"));
  EXPECT_EQ(bird->GetStringValue(10), songPath("song.wav"));
  EXPECT_EQ(bird->GetLongValue(21), 2);
  EXPECT_EQ(bird->GetStringValue(6), QStringLiteral("file: %1, gap 2 s").arg(songPath("song.wav")));

  ASSERT_EQ(engine->StartEngine(), 0);
  EXPECT_EQ(bird->viewMessage(), QString());
  // Starting the engine must leave the description alone; a file that could not be used would put
  // its refusal here.
  EXPECT_EQ(bird->GetStringValue(6), QStringLiteral("file: %1, gap 2 s").arg(songPath("song.wav")));
  // Waits for at least one file, not exactly one: song and gap take about 2.8 s together, and then
  // the song comes round and is recorded again.
  ASSERT_TRUE(waitFor([&] { return !wavFiles(stage1()).isEmpty(); }));
  engine->StopEngine();
  // The first recording (names sort in time order; a later loop may have been cut by the stop).
  const QString file = wavFiles(stage1()).value(0);
  EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("tutee_a_"))) << file.toStdString();
  const WavContent w = readWav(file);
  // 4410 + 4001 + 4410 = 12821 samples, starting at sample 5590 of the song.
  ASSERT_EQ(w.samples.size(), std::size_t{kPre + 4001 + kPost});
  EXPECT_TRUE(std::equal(w.samples.begin(), w.samples.end(), song.begin() + (10000 - kPre)))
      << "the kept file holds the song, sample for sample, with the sound before and after it";
  EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(FileInputEngine, TheDialogKeepsAnUnusablePathOpenAndShowsTheStoredFileInputAgain) {
  ASSERT_TRUE(writeWav(songPath("song.wav"), tone(4410, 8000, 2000.0)));
  TztBird* bird = addBird();
  tirra::ScopedScriptedPrompts prompts;
  prompts.dialogScripts.push_back([&](QDialog* d) {
    // Both attempts use the same open dialog, followed by a good path, so a refusal must leave it
    // usable. Their gap of 5 must not be stored; the 7 checked below comes from the accepted
    // attempt.
    for (const QString& bad : {QString(), songPath("gone.wav")}) {
      EXPECT_EQ(chooseFile(bad, 5)(d), int(QDialog::Rejected)) << "OK keeps the dialog open";
    }
    return chooseFile(songs.path(), 7)(d);
  });
  bird->InvokeConfigureDlg();
  // One message for each refused attempt, in order, and none for the accepted one.
  EXPECT_EQ(prompts.messages(), (QStringList{"Choose a WAV file or a folder of WAV files to play into this channel.",
                                             songPath("gone.wav") + " does not exist."}));
  EXPECT_EQ(bird->GetStringValue(10), songs.path());
  EXPECT_EQ(bird->GetLongValue(21), 7);

  // Opened again, the dialog shows what is stored.
  prompts.dialogScripts.push_back([&](QDialog* d) {
    EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("inputDevice"))->currentText(), QStringLiteral("File or folder…"));
    EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("inputFile"))->text(), songs.path());
    EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("inputGap"))->value(), 7);
    // A file has no input channels to choose from.
    EXPECT_FALSE(d->findChild<QComboBox*>(QStringLiteral("inputChannel"))->isEnabled());
    // Closed without OK, so the stored values must stay as they were.
    return int(QDialog::Rejected);
  });
  bird->InvokeConfigureDlg();
  EXPECT_EQ(bird->GetStringValue(9), QStringLiteral("File"));
}

TEST_F(FileInputEngine, AFolderWithoutAPlayableFileRefusesToRecordAndSaysWhy) {
  ASSERT_TRUE(writeWav(songPath("fast.wav"), tone(4800, 8000, 2000.0), 48000));
  TztBird* bird = addBird();
  // Stored directly, without the dialog: a folder that was fine when chosen can have no playable
  // file left by the time the engine starts.
  bird->SetStringValue(9, QStringLiteral("File"));
  bird->SetStringValue(10, songs.path());
  bird->SetLongValue(21, 0);
  // A channel without a usable input does not fail the start; the engine runs and the channel
  // carries the reason.
  ASSERT_EQ(engine->StartEngine(), 0);
  EXPECT_TRUE(engine->isRunning());
  const QString why = QStringLiteral("invalid: %1 holds no WAV file that can be played").arg(songs.path());
  EXPECT_EQ(bird->GetStringValue(6), why);
  EXPECT_EQ(bird->viewMessage(), why);
  // The skipped file's own reason comes as a message, while the view keeps the refusal of the
  // whole folder.
  EXPECT_EQ(messages, QStringList{"File input: fast.wav is 48000 Hz; the station records at 44100 Hz (skipped)"});
  engine->StopEngine();
  EXPECT_TRUE(wavFiles(stage1()).isEmpty());
}

TEST_F(FileInputEngine, SongFilesThatGoAwayAreReportedAndPlayAgainWhenTheyReturn) {
  // 14001 samples, about a third of a second. Over the loop, 12000 silent samples separate one
  // burst from the next, more than the 4410 that close a recording, so each pass can give a file
  // of its own.
  const Samples song = concat({silence(4000), burst(2001, 20000), silence(8000)});
  ASSERT_TRUE(writeWav(songPath("song.wav"), song));
  TztBird* bird = addBird();
  bird->SetStringValue(9, QStringLiteral("File"));
  bird->SetStringValue(10, songs.path());
  // No gap between passes, so the input soon needs the file again and notices that it is gone.
  bird->SetLongValue(21, 0);
  ASSERT_EQ(engine->StartEngine(), 0);
  // Recording must work first; otherwise the failure below could be one that was there from the
  // start.
  ASSERT_TRUE(waitFor([&] { return !wavFiles(stage1()).isEmpty(); }));
  // Renamed within the folder: the song is gone under the name that the input knows, yet the same
  // file can be brought back.
  ASSERT_TRUE(QFile::rename(songPath("song.wav"), songs.filePath("song.bak")));
  ASSERT_TRUE(waitFor([&] { return bird->status().inputFailed; }));
  // Waited for apart from the status, since flag and message need not reach the test at the same
  // moment.
  ASSERT_TRUE(waitFor([&] { return !messages.filter("Sound input failed").isEmpty(); }));
  EXPECT_TRUE(messages.filter("Sound input failed").first().contains(
      QStringLiteral("no song file can be played now (song.wav: the file does not exist)")))
      << messages.join(" | ").toStdString();
  ASSERT_TRUE(QFile::rename(songs.filePath("song.bak"), songPath("song.wav")));
  ASSERT_TRUE(waitFor([&] { return !bird->status().inputFailed; }));
  ASSERT_TRUE(waitFor([&] { return !messages.filter("Sound input back").isEmpty(); }));
  // Counted after the input is back, so that files from before the failure cannot satisfy the last
  // wait.
  const qsizetype keptBefore = wavFiles(stage1()).size();
  ASSERT_TRUE(waitFor([&] { return wavFiles(stage1()).size() > keptBefore; })) << "recording goes on";
}

}  // namespace
