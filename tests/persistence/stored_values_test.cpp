// Rows that another program, an old version or a hand edit left with values no window
// could have set: negative gap timers, hours 99, ports -1, lines 999, channel states 77,
// empty or over-long texts, zero or missing dates, numbers past any range. The station
// loads each table's such rows, records and trains for a few ticks and closes, without a
// fault, and shows or keeps the values as its code says.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <ostream>
#include <functional>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "support/station_fixture.h"
#include "widgets/numlab.h"

namespace {

using tirra::test::StationTest;

struct StoredValuesCase {
  const char* name;
  QStringList statements;  // run on the test's tables before the start
  // What the station shows of them once started, beside what every case checks.
  std::function<void(TForm1&, const tirra::test::FreshDatabase&)> check;
};

void PrintTo(const StoredValuesCase& c, std::ostream* out) { *out << c.name; }

class StoredValues : public StationTest, public ::testing::WithParamInterface<StoredValuesCase> {
 protected:
  void beforeStart() override {
    createTables();
    for (const QString& sql : GetParam().statements) db().exec(sql);
  }
};

const StoredValuesCase kCases[] = {
    {"channels_numbers",
     {"UPDATE channels SET m_lBirdState=77, m_lPrebufferSamples=-1, m_lPeakThreshold=-5, "
      "m_lPeakRecordDuration=-1000, m_lMonitorDisplay=99, m_lRecordingCutoffMS=-1, m_lPeakComparator=-7, "
      "m_lPeakHP_Filter=-3, m_lPeakTrigger=77, m_lIOM_InputFormatIDX=-1, m_lIOM_InputChannel=999, "
      "m_lIOM_InputPan=-999, m_lIOM_InputGain=-1, m_lIOM_OutputFormatIDX=999, m_lIOM_OutputChannel=-1, "
      "m_lIOM_OutputGain=999 WHERE chan=1",
      "UPDATE channels SET m_lBirdState=-1, m_lPeakThreshold=2147483647, m_lPrebufferSamples=2147483647, "
      "m_lPeakRecordDuration=2147483647, m_lRecordingCutoffMS=2147483647, m_lPeakComparator=2147483647, "
      "m_fPeakGain=1e30, m_fIOM_InputScaler=-1e30, m_lIOM_OutputGain=-2147483648, m_lIOM_InputGain=-2147483648 "
      "WHERE chan=2",
      "UPDATE channels SET m_fPeakGain=-1e30, m_fIOM_InputScaler=0, m_lBirdState=9 WHERE chan=4"},
     [](TForm1& f, const tirra::test::FreshDatabase&) {
       // A gain no bar reaches puts the bar at its end.
       EXPECT_EQ(f.gainBars[1]->value(), f.gainBars[1]->minimum());
     }},
    {"channels_switches",
     {"UPDATE channels SET lights_on=99, lights_off=-1, two_soundlists=77, direct_recording_epochs=-32768, "
      "interval_between_playbacks=-1, let_go_of_key=77, NIDAQ_exists=77, keep_track_of_keypecks=-1, "
      "mute_playbacks=-1, lock_playbacks=77, lock_sessions=-1, stop_training_at_night=77"},
     nullptr},
    {"channels_texts",
     {"UPDATE channels SET id='', m_sTempFilePath='', m_sWaveFile=REPEAT('w', 100), m_sMasterID='', m_sIOM_InputDeviceID=REPEAT('9', 100), "
      "m_sIOM_OutputDeviceID='-1', m_sIOM_InputModuleID='' WHERE chan=1",
      "UPDATE channels SET m_sTempFilePath=REPEAT('\\\\', 100), m_sIOM_InputDeviceID='999' WHERE chan=2"},
     nullptr},
    {"settings",
     {"ALTER TABLE settings MODIFY stop_training date NULL",
      "UPDATE settings SET training=77, song_quota=-1, pecks=-1, quota=-128, bio_feedback=77, select_list1=99, "
      "passive_odds=-1, passive_quota=-1, hatching_date='0000-00-00', start_training='0000-00-00', "
      "stop_training=NULL, bird_ID='', input_folder='' WHERE num=3",
      "UPDATE settings SET bird_ID='0123456789', input_folder=REPEAT('x', 50), hatching_date='9999-12-31', "
      "start_training='1000-01-01' WHERE num=4"},
     nullptr},
    {"sessions",
     {"UPDATE sessions SET start_hour=99, end_hour=-1, start_min=99, end_min=-1, gap_timer=-5, gap=-1, quota=-1, "
      "playback_list=77, operant=99, odds=1e30, song_index=999, state=77, enabled=77, random_onset=77, "
      "random_onset_delay=-1, enable_quota=77, song_played=-1, sound_folder='' WHERE session_ID=1",
      "UPDATE sessions SET start_hour=-2147483648, end_hour=2147483647, gap=1e30, odds=-1, song_index=-1, "
      "operant=-1, playback_list=-1, gap_timer=2147483647, quota=2147483647, sound_folder=REPEAT('/', 100) WHERE session_ID=2"},
     [](TForm1& f, const tirra::test::FreshDatabase&) {
       // Hours and minutes clamped into the day, no negative gap timer or quota, a list
       // number that names no list reads as the first list.
       const SessionRecord& first = f.keyPath.unguarded().sessions[0];
       EXPECT_EQ(first.startHour, 24);
       EXPECT_EQ(first.endHour, 0);
       EXPECT_EQ(first.startMinute, 59);
       EXPECT_EQ(first.endMinute, 0);
       EXPECT_EQ(first.gapTimer, 0);
       EXPECT_EQ(first.quota, 0);
       EXPECT_EQ(first.playbackList, 0);
       EXPECT_EQ(f.keyPath.unguarded().sessions[1].startHour, 0);
       EXPECT_EQ(f.keyPath.unguarded().sessions[1].endHour, 24);
       EXPECT_EQ(f.keyPath.unguarded().sessions[1].playbackList, 0);
     }},
    {"nidaq",
     {"ALTER TABLE nidaq MODIFY line int, MODIFY port int, MODIFY device_ID int",
      "UPDATE nidaq SET device_ID=-1, port=-1, line=999 WHERE recnum=1",
      "UPDATE nidaq SET port=2147483647, line=-2147483648 WHERE recnum=2",
      "UPDATE nidaq SET port=99, line=-1 WHERE recnum=40"},
     nullptr},
    {"animals_and_key_pecks",
     {"INSERT INTO animals(bird_name, sex, hatched, proc1_date, training, details) "
      "VALUES('', '', '0000-00-00', '0000-00-00 00:00:00', '0000-00-00 00:00:00', '')",
      "INSERT INTO animals(bird_name, hatched, weight, location, quota) VALUES('0123456789', '9999-12-31', -1e30, "
      "-1, -1)",
      "INSERT INTO key_pecks(bird_ID, key_pecked, song_played, date, time) VALUES('', -1, '', '0000-00-00', "
      "'-838:59:59')",
      "INSERT INTO key_pecks(bird_ID, key_pecked, song_played, date, time) VALUES(NULL, 127, NULL, '9999-12-31', "
      "'838:59:59')"},
     nullptr},
};

TEST_P(StoredValues, LoadRecordTrainAndCloseWithoutAFault) {
  // The start-up went to its end and said nothing of the values.
  EXPECT_FALSE(form().wait->isVisible());
  EXPECT_TRUE(prompts().transcript.empty()) << messagesShown();
  if (GetParam().check) GetParam().check(form(), db());

  // Recording and training run on a channel set up as a user does, the others as loaded.
  prepareChannel(2);
  form().btnStartEngine->click();
  EXPECT_TRUE(form().engineRunning) << messagesShown();
  tick(40);
  form().btnStopEngine->click();
  EXPECT_FALSE(form().ztBirdEngine1->isRunning());
  // The key-peck log shows its rows, whatever their dates.
  form().BitBtn6Click();

  QCloseEvent close;
  QCoreApplication::sendEvent(&form(), &close);
  EXPECT_TRUE(close.isAccepted());
  EXPECT_EQ(form().windowTitle(), "Please wait");
}

INSTANTIATE_TEST_SUITE_P(Tables, StoredValues, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
