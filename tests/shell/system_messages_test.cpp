// "System Messages" on "Log & options": "Clear", and the note of the start-up that tells
// where the drive letters of the channels' folders land on this machine, with the folder
// fields' hints that show it for each field.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "recording/component/bird_values.h"
#include "recording/component/ztbird.h"
#include "support/station.h"

using tirra::test::ScopedEnv;
using tirra::test::Station;

namespace {

QStringList shownLines(const TForm1& f) { return f.messages->toPlainText().split('\n', Qt::SkipEmptyParts); }

TEST(SystemMessages, ClearEmptiesTheList) {
  Station st;
  st.start();
  TForm1& f = st.form();
  f.systemMessage("first notice");
  ASSERT_TRUE(shownLines(f).last().endsWith("first notice"));
  f.widget<QPushButton>("resetLights")->click();
  EXPECT_TRUE(f.messages->toPlainText().isEmpty());
  f.systemMessage("after clearing");
  EXPECT_EQ(shownLines(f), QStringList{"2026-03-02 10:00:00  after clearing"});
}

// A bird named with a newline (by a script, say) still makes one line of a message.
TEST(SystemMessages, ANewlineInABirdsNameIsShownEscapedOnItsLine) {
  Station st;
  st.start();
  TForm1& f = st.form();
  f.widget<QPushButton>("resetLights")->click();
  f.birdControls[0]->SetStringValue(tirra::rec::StringValue::BirdName, QString("Re\nd") + QChar(0x1b) + "[2J");
  f.ztBird1BirdMessage(f.birdControls[0], "Sound input back");
  EXPECT_EQ(shownLines(f), QStringList{"2026-03-02 10:00:00  Channel 1 (Re\\nd\\x1b[2J): Sound input back"});
}

class DriveNotes : public ::testing::Test {
 protected:
  QTemporaryDir driveE;
  ScopedEnv noDriveD{"TIRRA_DRIVE_D", QByteArray()};
  ScopedEnv withDriveE{"TIRRA_DRIVE_E", driveE.path().toLocal8Bit()};
  Station st;
};

TEST_F(DriveNotes, TheStartUpTellsWhereEachDriveLetterGoes) {
  st.start();
  // Channel 3 keeps its temporary sounds on drive d, which has no folder of its own, and
  // its kept songs on drive e.
  st.db().exec("UPDATE channels SET m_sTempFilePath='d:\\\\birds\\\\tmp\\\\' WHERE chan=3");
  st.db().exec("UPDATE settings SET input_folder='E:\\\\stage1\\\\bird3' WHERE num=5");
  auto again = tirra::test::startStationHere();
  ASSERT_FALSE(again->wait->isVisible());
  QStringList drives;
  for (const QString& line : shownLines(*again))
    if (line.contains(" Drive ")) drives << line;
  const QString stamp = "2026-03-02 10:00:00  ";
  EXPECT_EQ(drives,
            (QStringList{stamp + "Drive c: is " + st.home().path() +
                             " (TIRRA_DRIVE_C); used by channels 1, 2, 4, 5, 6, 7, 8, 9, 10",
                         stamp + "Drive d: has no folder of its own (TIRRA_DRIVE_D is not set): its folders go to " +
                             QDir::homePath() + "/drive_d; used by channel 3",
                         stamp + "Drive e: is " + driveE.path() + " (TIRRA_DRIVE_E); used by channel 3"}));
  EXPECT_TRUE(st.prompts().messages().isEmpty());
}

TEST_F(DriveNotes, FolderHintsShowTheLocalFolderAsTheTextChanges) {
  st.start();
  TForm1& f = st.form();
  const QString hint = "click 'hold on' to enable";
  // As loaded from the channel rows: c:\TIRRA\tmpSound\ finds the tirra folder of drive c.
  EXPECT_EQ(f.tmpSoundEdits[0]->toolTip(), hint + "\nLocal folder: " + st.home().path() + "/tirra/tmpSound/");
  EXPECT_EQ(f.saveEdits[9]->toolTip(), hint + "\nLocal folder: " + st.home().path() + "/tirra/in10");

  // Typed by the user, key by key.
  QLineEdit* save = f.saveEdits[4];
  save->clear();
  EXPECT_EQ(save->toolTip(), hint);
  QTest::keyClicks(save, "d:\\songs");
  EXPECT_EQ(save->toolTip(), hint + "\nLocal folder: " + QDir::homePath() +
                                 "/drive_d/songs (drive d: has no folder of its own: TIRRA_DRIVE_D is not set)");
  save->selectAll();
  QTest::keyClicks(save, "e:\\kept");
  EXPECT_EQ(save->toolTip(), hint + "\nLocal folder: " + driveE.path() + "/kept");
}

}  // namespace
