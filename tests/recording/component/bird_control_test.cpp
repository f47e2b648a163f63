// The bird control and engine as the station uses them, on a machine without any sound
// device: values, descriptions, the setup dialog, engine start and stop, playback
// requests that cannot play, and the waveform view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>
#include <functional>
#include <random>
#include <variant>

#include "platform/prompts.h"
#include "recording/component/audio_devices.h"
#include "recording/component/waveform_view.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "recording/component/test_devices.h"
#include "support/stationhome.h"
#include "support/wait.h"

namespace {

using tirra::test::waitFor;

// Notifications as the window receives them, with the thread they arrived on.
struct Received {
  std::vector<std::pair<TztBird*, int>> events;
  bool allOnUiThread = true;
  // The connection has no receiver object, so the lambda runs directly on whichever thread emits
  // the signal. That is why currentThread() inside it tells where the notification came from.
  void watch(TztBird* bird) {
    QObject::connect(bird, &TztBird::OnBirdNotification, [this](TztBird* sender, int code) {
      // Once false this stays false, so a single notification on another thread is remembered. It
      // also stays true when nothing arrives, so a test that reads it must first have waited for
      // an event.
      allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
      events.emplace_back(sender, code);
    });
  }
  int count(int code) const {
    int n = 0;
    for (const auto& e : events) n += e.second == code;
    return n;
  }
};

// A string id and a long id with the same number are separate values, so both ranges start at 0.
// String 6 is the exception to the empty strings: until it is set, the bird builds it from the
// chosen input.
TEST(BirdValues, AFreshBirdHasZerosEmptyStringsAndNoInput) {
  TztBird bird;
  for (int id = 0; id <= 29; ++id) EXPECT_EQ(bird.GetLongValue(id), 0) << "long " << id;
  for (int id = 0; id <= 12; ++id) {
    if (id == 6) continue;
    EXPECT_EQ(bird.GetStringValue(id), QString()) << "string " << id;
  }
  EXPECT_TRUE(bird.GetStringValue(6).startsWith(QStringLiteral("invalid"))) << bird.GetStringValue(6).toStdString();
  EXPECT_EQ(bird.GetFloatValue(0), 0.0f);
  EXPECT_EQ(bird.GetFloatValue(1), 0.0f);
}

// All cases go through one bird, and each value is read back right after it is written. Repeated
// ids such as long 8 (1, then 2) show that a second write replaces the first. Setting string 6
// makes it return the set text in place of the built description.
TEST(BirdValues, EverySetValueReadsBackUnchanged) {
  using Value = std::variant<std::int32_t, QString, float>;
  struct Case {
    int id;
    Value value;
  };
  // The values the station writes, including those the control acts on (8, 10).
  const std::vector<Case> cases = {
      {0, 9},       {2, 51200},  {3, 1000},  {4, 3},   {5, 2},     {6, 30000000}, {7, 1000}, {8, 1},
      {8, 2},       {9, 1},      {10, 1},    {10, 0},  {11, 5000}, {12, -7},      {13, -4000}, {14, 32767},
      {15, 500},    {16, 2},     {17, 13230}, {20, 3}, {21, 5},    {22, -1},      {23, 30},  {26, 1},
      {27, 7},      {28, 2},     {29, -30},  {40, 123}, {2, std::numeric_limits<std::int32_t>::min()},
      {0, QStringLiteral("a")},  {1, QStringLiteral("c:\\TIRRA\\tmpSound\\")}, {2, QStringLiteral("c:\\songs\\tutor 1.wav")},
      {3, QStringLiteral("c:\\tirra\\in1\\")}, {5, QStringLiteral("Ørnulf's bird")}, {6, QStringLiteral("whatever was set")},
      {7, QStringLiteral("speaker")}, {8, QStringLiteral("0")}, {9, QStringLiteral("ALSA")}, {10, QStringLiteral("birdbox")},
      {11, QStringLiteral("0")}, {12, QString()},
      {0, 30.0f},   {1, 0.1f},   {1, 10.0f}, {0, -0.0f},
  };
  TztBird bird;
  for (const Case& c : cases) {
    // The type of the literal in the table picks the setter: 30 is stored by SetLongValue and
    // 30.0f by SetFloatValue, both under their own id 0 or 23 and so on. Floats are compared
    // exactly, which works because the value remains a float all the way and is never rounded
    // through another type.
    if (const auto* l = std::get_if<std::int32_t>(&c.value)) {
      bird.SetLongValue(c.id, *l);
      EXPECT_EQ(bird.GetLongValue(c.id), *l) << "long " << c.id;
    } else if (const auto* s = std::get_if<QString>(&c.value)) {
      bird.SetStringValue(c.id, *s);
      EXPECT_EQ(bird.GetStringValue(c.id), *s) << "string " << c.id;
    } else {
      const float f = std::get<float>(c.value);
      bird.SetFloatValue(c.id, f);
      EXPECT_EQ(bird.GetFloatValue(c.id), f) << "float " << c.id;
    }
  }
}

TEST(BirdValues, InputDescriptionFollowsTheChosenInput) {
  // Long 21 has two readings. For a device it is a zero-based input, shown one higher, so 2 reads
  // "input 3". With the module "File" it is the pause after each file in seconds, so the same 2
  // reads "gap 2 s".
  struct Case {
    QString module, device;
    std::int32_t input;
    bool valid;
    QString expected;  // beginning of the description
  };
  const std::vector<Case> cases = {
      {QString(), QString(), 0, false, QStringLiteral("invalid")},
      // The channels table's defaults store "0" for no device.
      {QStringLiteral("0"), QStringLiteral("0"), 0, false, QStringLiteral("invalid")},
      {QStringLiteral("ALSA"), QStringLiteral("birdbox"), 2, true, QStringLiteral("birdbox (ALSA), input 3")},
      {QString(), QStringLiteral("hw:1"), 0, true, QStringLiteral("hw:1, input 1")},
      // A file input: the path and the gap after each file.
      {QStringLiteral("File"), QStringLiteral("/home/lab/songs"), 2, true, QStringLiteral("file: /home/lab/songs, gap 2 s")},
  };
  for (const Case& c : cases) {
    TztBird bird;
    bird.SetStringValue(9, c.module);
    bird.SetStringValue(10, c.device);
    bird.SetLongValue(21, c.input);
    // Checked in both directions: a usable input must not be described as invalid, and an unusable
    // one must be. The next check compares just the beginning, so text after the expected part may
    // vary.
    EXPECT_EQ(bird.GetStringValue(6).startsWith(QStringLiteral("inva")), !c.valid) << c.device.toStdString();
    EXPECT_TRUE(bird.GetStringValue(6).startsWith(c.expected)) << bird.GetStringValue(6).toStdString();
  }
}

// A device missing when recording starts is opened by its ALSA name while it is waited for.
TEST(AudioDevices, TheAlsaNameOfAListedDevice) {
  // An empty module or "0" counts as not set and is treated like ALSA, while the other modules
  // listed give an empty name. Spaces around the name are trimmed, and a bracketed hw part is
  // taken out only when it ends the name.
  const struct {
    const char* module;
    const char* name;
    const char* alsa;
  } cases[] = {
      {"ALSA", "birdbox", "birdbox"},
      {"", "birdbox", "birdbox"},
      {"0", " birdbox ", "birdbox"},
      {"ALSA", "USB Audio CODEC: Audio (hw:1,0)", "hw:1,0"},
      {"ALSA", "HDA Intel PCH: ALC3246 Analog (hw:0,0)", "hw:0,0"},
      {"ALSA", "a (hw:1,0) device", "a (hw:1,0) device"},  // only a card's own suffix
      {"ALSA", "", ""},
      {"ALSA", "0", ""},
      {"JACK Audio Connection Kit", "system", ""},
      {"File", "/home/lab/songs", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tirra::rec::alsaDeviceName(QString::fromUtf8(c.module), QString::fromUtf8(c.name)), QByteArray(c.alsa))
        << c.module << " / " << c.name;
}

// ---------------------------------------------------------------- engine without devices

class NoDeviceEngine : public ::testing::Test {
 protected:
  // Runs before each engine test and leaves three channels that are registered and watched but
  // inactive, since long 0 is still 0. The tests switch on the channels they need and start the
  // engine themselves.
  void SetUp() override {
    tirra::test::selectNoSoundDevice();
    for (int i = 0; i < 3; ++i) {
      birds[i] = new TztBird(&window);
      birds[i]->SetStringValue(0, QString(QChar('a' + i)));
      birds[i]->SetStringValue(1, QStringLiteral("c:\\tirra\\tmpSound\\"));
      // The folder number is one above the index, so birds[1] writes to in2. The tmpSound folder
      // is shared by all three birds.
      birds[i]->SetStringValue(3, QStringLiteral("c:\\tirra\\in%1\\").arg(i + 1));
      engine->addBird(birds[i]);
      received.watch(birds[i]);
    }
  }
  // Declaration order matters: home is built before the window and the engine and is destroyed
  // after them, so the station's folders exist for as long as anything could write to them. The
  // engine and the birds are handed the window as parent, and the fixture deletes none of them
  // itself.
  tirra::test::StationHome home;
  QWidget window;
  TztBirdEngine* engine = new TztBirdEngine(&window);
  TztBird* birds[3] = {};
  Received received;
};

// Covers three kinds of channel at once: one whose device is absent, one with no input chosen and
// one that is inactive. Starting succeeds in spite of them, because a missing input is reported by
// the channel and not by the engine's return value.
TEST_F(NoDeviceEngine, StartsAndStopsCleanlyAndEachChannelSaysWhyNothingRecords) {
  if (!tirra::test::noSoundDevice()) GTEST_SKIP() << "this machine has a sound device";
  birds[0]->SetLongValue(0, 1);  // active, its device chosen earlier on another machine
  birds[0]->SetStringValue(9, QStringLiteral("ALSA"));
  birds[0]->SetStringValue(10, QStringLiteral("birdbox"));
  birds[1]->SetLongValue(0, 5);  // active simple recording, no input chosen
  // birds[2] stays inactive
  const QRegularExpression waiting(
      QStringLiteral("^Sound input failed at \\d\\d:\\d\\d:\\d\\d: input device birdbox is not present; "
                     "trying again every 3 s$"));
  // Repeating the round shows that a stopped engine can be started again and that the channels
  // reach the same state each time.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(engine->StartEngine(), 0);
    EXPECT_TRUE(engine->isRunning());
    // The device may be plugged in yet: the channel keeps its choice and waits for it.
    EXPECT_EQ(birds[0]->GetStringValue(6), QStringLiteral("birdbox (ALSA), input 1"));
    // The failure is found after StartEngine has returned, so both the message and the flag have
    // to be waited for. The time in the message varies, hence the pattern in place of a fixed
    // text.
    EXPECT_TRUE(waitFor([&] { return waiting.match(birds[0]->viewMessage()).hasMatch(); }))
        << birds[0]->viewMessage().toStdString();
    EXPECT_TRUE(waitFor([&] { return birds[0]->status().inputFailed; }));
    EXPECT_EQ(birds[1]->GetStringValue(6), QStringLiteral("invalid: no input chosen"));
    // With no input chosen there is nothing to wait for, so the view shows the description itself
    // and no retry message.
    EXPECT_EQ(birds[1]->viewMessage(), birds[1]->GetStringValue(6));
    EXPECT_EQ(birds[2]->viewMessage(), QString()) << "an inactive channel is not expected to record";
    birds[1]->SetLongValue(8, 1);  // the station's epoch commands reach a channel with no sound
    birds[1]->SetLongValue(8, 2);
    EXPECT_EQ(engine->StopEngine(), 0);
    EXPECT_FALSE(engine->isRunning());
  }
  // A missing input is told through the view message and the status; it sends no notification to
  // the window.
  EXPECT_TRUE(received.events.empty());
  // in2 is the folder of birds[1], the channel that was given the epoch commands in every round.
  EXPECT_TRUE(tirra::test::wavFiles(home.path() + "/tirra/in2").isEmpty()) << "an epoch without sound leaves no file";
  EXPECT_TRUE(tirra::test::wavFiles(home.path() + "/tirra/tmpSound").isEmpty());
  EXPECT_EQ(engine->StopEngine(), 0) << "stopping a stopped engine is harmless";
}

// Covers two refusals: with the engine stopped, and with it running but the output device absent.
// Both must end in notification 7, so that a caller waiting for the end of playback gets an
// answer.
TEST_F(NoDeviceEngine, PlaybackThatCannotPlayIsAnsweredAtOnceWithNotification7) {
  birds[0]->SetStringValue(2, QStringLiteral("c:\\songs\\missing.wav"));
  birds[0]->TriggerSound();  // engine stopped
  // The notification may arrive after TriggerSound has returned, so it is waited for. The checks
  // below then look at the state after the refusal: no notification 6, and no sound counted as
  // asked for.
  ASSERT_TRUE(waitFor([&] { return received.count(7) == 1; }));
  EXPECT_EQ(received.count(6), 0);
  EXPECT_EQ(birds[0]->soundsAsked(), 0);
  EXPECT_TRUE(birds[0]->viewMessage().contains(QStringLiteral("not played"))) << birds[0]->viewMessage().toStdString();

  birds[1]->SetStringValue(2, QStringLiteral("c:\\songs\\missing.wav"));
  birds[1]->SetStringValue(12, QStringLiteral("birdbox"));  // an output that is not there
  engine->StartEngine();
  // String 7 describes the output in the way string 6 describes the input, and is built from the
  // device named in string 12.
  EXPECT_TRUE(birds[1]->GetStringValue(7).startsWith(QStringLiteral("invalid"))) << birds[1]->GetStringValue(7).toStdString();
  birds[1]->TriggerSound();
  // The count runs over all birds and includes the first refusal, so the second one brings it to
  // 2. The sender of the last event then shows that it came from birds[1].
  ASSERT_TRUE(waitFor([&] { return received.count(7) == 2; }));
  EXPECT_EQ(received.events.back().first, birds[1]);
  EXPECT_TRUE(birds[1]->viewMessage().startsWith(QStringLiteral("Playback"))) << birds[1]->viewMessage().toStdString();
  engine->StopEngine();
  EXPECT_TRUE(received.allOnUiThread);
}

// A bird that goes away takes itself off the engine's list, leaving two of three, and stops the
// engine first. The engine must then start and stop normally with the birds that remain.
TEST_F(NoDeviceEngine, DestroyingABirdWhileRunningStopsTheEngineSafely) {
  birds[0]->SetLongValue(0, 1);
  engine->StartEngine();
  // The fixture's array still holds the old pointer, so birds[2] must not be used after this.
  delete birds[2];
  EXPECT_FALSE(engine->isRunning());
  EXPECT_EQ(engine->birds().size(), 2);
  EXPECT_EQ(engine->StartEngine(), 0);
  EXPECT_EQ(engine->StopEngine(), 0);
}

// ---------------------------------------------------------------- setup dialog

TEST(SetupDialog, AcceptedDialogWritesTheChoiceAndNamesTheBird) {
  tirra::test::selectNoSoundDevice();
  tirra::ScopedScriptedPrompts prompts;
  QStringList inputItems;
  // The script takes the place of the user: it is called with the dialog, works on its widgets,
  // and returns the dialog's result. The items are copied out here because the test has no access
  // to the dialog once InvokeConfigureDlg has returned.
  prompts.dialogScripts.push_back([&](QDialog* d) {
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("birdName"));
    auto* input = d->findChild<QComboBox*>(QStringLiteral("inputDevice"));
    // A missing widget rejects the dialog, so a renamed one shows up as failed checks below and
    // not as a crash on a null pointer.
    if (!name || !input || !d->findChild<QComboBox*>(QStringLiteral("outputDevice"))) return int(QDialog::Rejected);
    for (int i = 0; i < input->count(); ++i) inputItems << input->itemText(i);
    name->setText(QStringLiteral("r17o5"));
    return int(QDialog::Accepted);
  });
  TztBird bird;
  bird.SetStringValue(5, QStringLiteral("old name"));
  bird.InvokeConfigureDlg();
  // This must stop the test on failure, because the next line reads the first entry.
  ASSERT_EQ(prompts.transcript.size(), 1u);
  EXPECT_EQ(prompts.transcript[0].text, QStringLiteral("birdSetupDialog"));
  if (tirra::test::noSoundDevice())
    EXPECT_EQ(inputItems, (QStringList{QStringLiteral("(no input)"), QStringLiteral("File or folder…")}))
        << "no device on this machine; recorded song can still be played in";
  else
    EXPECT_EQ(inputItems.value(0), QStringLiteral("(no input)"));
  EXPECT_EQ(inputItems.value(inputItems.size() - 1), QStringLiteral("File or folder…"));
  EXPECT_EQ(bird.GetStringValue(5), QStringLiteral("r17o5"));
  // The script left the input box alone, so accepting must store no input: the description stays
  // invalid and the device name stays empty.
  EXPECT_TRUE(bird.GetStringValue(6).startsWith(QStringLiteral("invalid")));
  EXPECT_EQ(bird.GetStringValue(10), QString());
}

TEST(SetupDialog, CancelledDialogChangesNothing) {
  tirra::test::selectNoSoundDevice();
  tirra::ScopedScriptedPrompts prompts;
  prompts.dialogScripts.push_back([](QDialog* d) {
    // The name is edited before the dialog is cancelled, so the test shows that a pending edit is
    // dropped.
    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("birdName"))) name->setText(QStringLiteral("other"));
    return int(QDialog::Rejected);
  });
  TztBird bird;
  bird.SetStringValue(5, QStringLiteral("r17o5"));
  bird.SetStringValue(9, QStringLiteral("ALSA"));
  bird.SetStringValue(10, QStringLiteral("birdbox"));
  const QString description = bird.GetStringValue(6);
  bird.InvokeConfigureDlg();
  EXPECT_EQ(bird.GetStringValue(5), QStringLiteral("r17o5"));
  EXPECT_EQ(bird.GetStringValue(10), QStringLiteral("birdbox"));
  EXPECT_EQ(bird.GetStringValue(6), description);
}

// Accepting the dialog without touching the input must not lose a device that is unplugged at the
// moment. The box marks it with "(not present)"; that suffix is for display and must not end up in
// string 10, and the input number must survive as well.
TEST(SetupDialog, AStoredDeviceThatIsAbsentSurvivesOk) {
  tirra::test::selectNoSoundDevice();
  tirra::ScopedScriptedPrompts prompts;
  QString shown;
  prompts.dialogScripts.push_back([&](QDialog* d) {
    shown = d->findChild<QComboBox*>(QStringLiteral("inputDevice"))->currentText();
    return int(QDialog::Accepted);
  });
  TztBird bird;
  bird.SetStringValue(9, QStringLiteral("ALSA"));
  bird.SetStringValue(10, QStringLiteral("birdbox"));
  bird.SetLongValue(21, 3);
  bird.InvokeConfigureDlg();
  EXPECT_EQ(shown, QStringLiteral("birdbox (not present)"));
  EXPECT_EQ(bird.GetStringValue(9), QStringLiteral("ALSA"));
  EXPECT_EQ(bird.GetStringValue(10), QStringLiteral("birdbox"));
  EXPECT_EQ(bird.GetLongValue(21), 3);
}

// ---------------------------------------------------------------- waveform view

// Rows of the picture holding the threshold's red line.
QList<int> redRows(const QImage& img) {
  QList<int> rows;
  for (int y = 0; y < img.height(); ++y) {
    int red = 0;
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // The limits are loose so that blended shades of red still count.
      red += c.red() > 200 && c.green() < 100 && c.blue() < 100;
    }
    // A row counts when more than a quarter of it is red: at a width of 230 that is at least 58
    // pixels. Short red marks are left out this way.
    if (red > img.width() / 4) rows << y;
  }
  return rows;
}

TEST(WaveformView, ThresholdLineSitsAtTheGainedThresholdLevel) {
  TztBird bird;
  bird.resize(230, 95);
  bird.SetLongValue(16, 1);
  bird.SetLongValue(5, 3);
  // The picture is 95 high, so its middle is row 47. Half of full scale is about 23 rows, which
  // puts the lines near rows 24 and 70.
  bird.SetLongValue(2, 16384);  // half of full scale
  const QList<int> rows = redRows(bird.grab().toImage());
  ASSERT_EQ(rows.size(), 2) << "a line above and below the middle";
  EXPECT_NEAR(rows[0], 95 / 2 - 23, 2);
  EXPECT_NEAR(rows[1], 95 / 2 + 23, 2);

  // A gain of 6.0206 dB doubles the samples, so an incoming level of 8192 already reaches the
  // threshold of 16384. 8192 of 32768 is a quarter of the half height, about 12 rows, which puts
  // the upper line near row 35.
  bird.SetFloatValue(0, 6.0206f);  // +6 dB: the threshold is reached at a quarter of full scale
  const QList<int> gained = redRows(bird.grab().toImage());
  ASSERT_EQ(gained.size(), 2);
  EXPECT_NEAR(gained[0], 95 / 2 - 12, 2);

  bird.SetLongValue(16, 0);  // no display
  EXPECT_TRUE(redRows(bird.grab().toImage()).isEmpty());
}

// Columns of the picture where the waveform reaches far from the middle line.
QList<int> loudColumns(const tirra::rec::WaveformDisplay& display, int type) {
  QImage img(230, 95, QImage::Format_RGB32);
  QPainter p(&img);
  tirra::rec::ViewState v;
  v.displayType = type;
  v.recordingDisplay = 3;
  display.paint(p, img.rect(), v);
  // The painter has to finish before the pixels are read.
  p.end();
  QList<int> xs;
  for (int x = 0; x < img.width(); ++x) {
    int drawn = 0;
    for (int y = 0; y < img.height(); ++y) drawn += img.pixelColor(x, y).green() > 150 && img.pixelColor(x, y).red() < 150;
    if (drawn > 30) xs << x;
  }
  return xs;
}

TEST(WaveformView, ScrollingMovesNewSoundInFromTheRight) {
  tirra::rec::WaveformDisplay display;
  // 300 columns are more than the 230 the view holds, so it is full and the next column lands at
  // the right edge, 229. Ten more columns then push it to 219.
  const std::vector<tirra::rec::WaveColumn> quiet(300, {-100, 100});
  display.append(quiet, 1, 230);
  display.append({{-30000, 30000}}, 1, 230);
  EXPECT_EQ(loudColumns(display, 1), QList<int>{229});
  display.append(std::vector<tirra::rec::WaveColumn>(10, {-100, 100}), 1, 230);
  EXPECT_EQ(loudColumns(display, 1), QList<int>{219});
}

TEST(WaveformView, PlotDrawsInPlaceAndSweepsAcross) {
  tirra::rec::WaveformDisplay display;
  // Five quiet columns fill 0 to 4, so the loud one lands in column 5.
  display.append(std::vector<tirra::rec::WaveColumn>(5, {-100, 100}), 2, 230);
  display.append({{-30000, 30000}}, 2, 230);
  EXPECT_EQ(loudColumns(display, 2), QList<int>{5});
  display.append(std::vector<tirra::rec::WaveColumn>(100, {-100, 100}), 2, 230);
  EXPECT_EQ(loudColumns(display, 2), QList<int>{5}) << "the plot does not scroll";
  // Up to here 106 columns have come in; 130 more make 236. The first 230 fill the width and the
  // last six start again at the left, covering columns 0 to 5 and so the loud one.
  display.append(std::vector<tirra::rec::WaveColumn>(130, {-100, 100}), 2, 230);
  EXPECT_TRUE(loudColumns(display, 2).isEmpty()) << "the next sweep drew over it";
}


// A view draws only the columns that came since its last frame; whatever changed between
// frames (the threshold, the colour of a recording, the kind of display, the width), what
// it shows must be the picture a view given the same sound draws at once.
TEST(WaveformView, AViewDrawnFrameByFrameShowsWhatAFreshViewDrawsAtOnce) {
  // The settings one frame is drawn with. A case alters them once and they stay altered for the
  // remaining frames.
  struct Frame {
    int type = 1;
    int width = 230;
    bool recording = false;
    double threshold = 3000;  // sample units; -1: none
    bool cleared = false;     // the engine started again
  };
  struct Case {
    const char* name;
    std::function<void(Frame&)> change;  // made half way
  };
  const std::vector<Case> cases = {
      {"scrolling, nothing changes", [](Frame&) {}},
      {"plot, nothing changes", [](Frame& f) { f.type = 2; }},
      {"the threshold moves", [](Frame& f) { f.threshold = 12000; }},
      {"the threshold goes", [](Frame& f) { f.threshold = -1; }},
      {"a recording begins", [](Frame& f) { f.recording = true; }},
      {"scrolling becomes a plot", [](Frame& f) { f.type = 2; }},
      {"the view grows", [](Frame& f) { f.width = 260; }},
      {"the engine starts again", [](Frame& f) { f.cleared = true; }},
  };
  // Both displays are painted from a state built here, so any difference between their pictures
  // comes from what the displays themselves keep.
  auto state = [](const Frame& f) {
    tirra::rec::ViewState v;
    v.title = QStringLiteral("A  bird 7");
    v.displayType = f.type;
    v.recordingDisplay = 3;
    v.thresholdLevel = f.threshold;
    v.active = v.running = true;
    v.status.recording = f.recording;
    return v;
  };
  auto draw = [](const tirra::rec::WaveformDisplay& d, const tirra::rec::ViewState& v, int width) {
    // A new QImage has undefined pixels, so the comparison also relies on paint covering the whole
    // rectangle.
    QImage img(width, 95, QImage::Format_RGB32);
    QPainter p(&img);
    d.paint(p, img.rect(), v);
    return img;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixed seed gives every case the same sound in every run, so a failure can be repeated.
    std::mt19937 rng(5);
    tirra::rec::WaveformDisplay live;   // draws every frame, as on the screen
    tirra::rec::WaveformDisplay fresh;  // hears the same, draws once at the end
    Frame f;
    for (int frame = 0; frame < 150; ++frame) {
      // The change comes before this frame's sound is added, so that sound is already appended
      // with the new type and width.
      if (frame == 75) {
        c.change(f);
        if (f.cleared) {
          live.clear();
          fresh.clear();
          // Clearing happens once, and to both displays, so they still hold the same sound
          // afterwards.
          f.cleared = false;
        }
      }
      // One to seven columns per frame, so the amount of new picture varies from frame to frame.
      std::vector<tirra::rec::WaveColumn> columns(1 + rng() % 7);
      for (auto& col : columns) {
        const int level = static_cast<int>(rng() % 30000);
        // The lower edge is the level divided by 1 to 4, which makes the columns lopsided: level
        // 12000 with divisor 3 gives -4000 to 12000. A picture drawn upside down or mirrored would
        // therefore differ. Levels stay below 30000 and fit in 16 bits.
        col = {static_cast<std::int16_t>(-level / (1 + static_cast<int>(rng() % 4))), static_cast<std::int16_t>(level)};
      }
      live.append(columns, f.type, f.width);
      fresh.append(columns, f.type, f.width);
      // The image is thrown away; drawing matters here for what the live display keeps from one
      // frame to the next.
      draw(live, state(f), f.width);
    }
    // The two pictures are compared pixel by pixel. The fresh display has never been painted
    // before, so it has to draw everything with the final settings.
    EXPECT_TRUE(draw(live, state(f), f.width) == draw(fresh, state(f), f.width))
        << "the view drawn frame by frame shows another picture";
  }
}
}  // namespace
