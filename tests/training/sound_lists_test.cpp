// The sound lists as a person uses them on the "sounds" page: folders picked through the
// dialog or typed, files clicked, the lists swapped when a session begins, read again,
// locked, and shown one or two to a channel.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "training/sound_list_station.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"

namespace {

using namespace tirra::test;
using SoundLists = SoundListStation;

const QString kListHint = "click a file to make it the channel's playback sound";

TEST_F(SoundLists, TheFolderButtonMakesTheChosenFilesFolderTheList) {
  writeSongs("tirra/songs", {"b.wav", "a.wav", "C.WAV"});
  QFile notes(local("tirra/songs/notes.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.close();

  chooseFolder(0, local("tirra/songs/b.wav"));
  ASSERT_FALSE(st->prompts().transcript.empty());
  EXPECT_EQ(st->prompts().transcript.back().what, tirra::PromptRecord::What::FileDialog);
  EXPECT_EQ(st->prompts().transcript.back().text, "Sound files (*.wav)|*.WAV");
  EXPECT_EQ(files(0), (QStringList{"a.wav", "b.wav", "C.WAV"}));
  EXPECT_EQ(form().soundListBoxes[0]->itemIndex(), -1) << "the chosen file itself is not selected";
  EXPECT_EQ(form().folderEdits[0]->text(), "c:\\tirra\\songs\\");
  EXPECT_EQ(form().songLabels[0]->text(), "Playing (empty)");

  // Cancelled, the dialog changes nothing.
  chooseFolder(0, {});
  EXPECT_EQ(files(0).size(), 3);
  EXPECT_EQ(form().folderEdits[0]->text(), "c:\\tirra\\songs\\");

  // A folder outside every drive keeps its own name and separator.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(writeWav(elsewhere.filePath("x.wav"), songFor("x.wav")));
  chooseFolder(6, elsewhere.filePath("x.wav"));
  EXPECT_EQ(files(6), QStringList{"x.wav"});
  EXPECT_EQ(form().folderEdits[6]->text(), elsewhere.path() + "/");

  // Saved, the folders reach the sessions table in the form the suite's programs read.
  form().save_config->click();
  EXPECT_EQ(st->db().scalar("SELECT sound_folder FROM sessions WHERE session_ID = 1").toString(), "c:\\tirra\\songs");
  EXPECT_EQ(st->db().scalar("SELECT sound_folder FROM sessions WHERE session_ID = 7").toString(), elsewhere.path());
}

TEST_F(SoundLists, AClickedFileBecomesTheChannelsPlaybackSound) {
  writeSongs("tirra/songs", {"a.wav", "b.wav"});
  chooseMode(1);
  chooseFolder(3, local("tirra/songs/a.wav"));  // channel 2's second list
  clickFile(3, "b.wav");
  EXPECT_EQ(form().songLabels[3]->text(), "b.wav");
  EXPECT_EQ(form().soundListBoxes[3]->itemIndex(), 1);
  EXPECT_EQ(form().birdControls[1]->GetStringValue(2), "c:\\tirra\\songs\\b.wav");
  EXPECT_EQ(form().birdControls[2]->GetStringValue(2), "") << "another channel keeps its sound";
}

TEST_F(SoundLists, ATypedPathChoosesTheFolderTheMaskOrAFile) {
  writeSongs("tirra/songs", {"a1.wav", "a2.wav", "b.wav"});
  writeSongs("tirra/other", {"z.wav"});
  struct Case {
    QString typed;
    QStringList files;
    int selected;
    QString song;  // what the song label then shows
  } cases[] = {
      {"c:\\tirra\\songs\\", {"a1.wav", "a2.wav", "b.wav"}, -1, "Playing (empty)"},
      // Folders match without regard to case; the file is selected.
      {"c:\\TIRRA\\Songs\\b.wav", {"a1.wav", "a2.wav", "b.wav"}, 2, "Playing (empty)"},
      {"c:\\tirra\\songs\\a*.wav", {"a1.wav", "a2.wav"}, -1, "Playing (empty)"},
      // The mask stays with the list: the other folder has no file that matches it.
      {"c:\\tirra\\other\\", {}, -1, "no files matching a*.wav in c:\\tirra\\other"},
      {"c:\\tirra\\other\\*.wav", {"z.wav"}, -1, "Playing (empty)"},
      {"c:\\tirra\\other\\z.wav", {"z.wav"}, 0, "Playing (empty)"},
      {"c:\\tirra\\songs\\q?.wav", {}, -1, "no files matching q?.wav in c:\\tirra\\songs"},
      {"c:\\tirra\\songs\\*.wav", {"a1.wav", "a2.wav", "b.wav"}, -1, "Playing (empty)"},
      // A folder typed without its final backslash is the folder.
      {"c:\\tirra\\other", {"z.wav"}, -1, "Playing (empty)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    type(4, c.typed);
    EXPECT_EQ(files(4), c.files);
    EXPECT_EQ(form().soundListBoxes[4]->itemIndex(), c.selected);
    EXPECT_EQ(form().songLabels[4]->text(), c.song);
    EXPECT_EQ(form().folderEdits[4]->text(), c.typed) << "the box keeps what was typed";
  }
  EXPECT_EQ(files(5).size(), 0) << "the other lists stay as they were";

  // Only the file's name retyped: a name that is not there changes nothing.
  type(4, "c:\\tirra\\other\\*.wav");
  type(4, "c:\\tirra\\other\\z.wav");
  ASSERT_EQ(form().soundListBoxes[4]->itemIndex(), 0);
  QLineEdit* box = form().folderEdits[4];
  QTest::keyClick(box, Qt::Key_End);
  for (int i = 0; i < 5; ++i) QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, "y.wav");
  EXPECT_EQ(box->text(), "c:\\tirra\\other\\y.wav");
  EXPECT_EQ(files(4), QStringList{"z.wav"});
  EXPECT_EQ(form().soundListBoxes[4]->itemIndex(), 0);
  EXPECT_TRUE(st->prompts().messages().isEmpty());
}

TEST_F(SoundLists, AFolderWithoutSoundsLeavesAnEmptyListThatSaysWhy) {
  // Every list starts on the table's folder c:\tirra, which holds no sound here.
  EXPECT_EQ(files(0).size(), 0);
  EXPECT_EQ(form().songLabels[0]->text(), "no .wav files in c:\\tirra");
  EXPECT_EQ(form().soundListBoxes[0]->toolTip(), "no .wav files in c:\\tirra");

  QDir().mkpath(local("tirra/texts"));
  QFile readme(local("tirra/texts/readme.txt"));
  ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
  readme.write("songs come later\n");
  readme.close();
  writeSongs("tirra/songs", {"a.wav"});

  struct Case {
    const char* how;
    std::function<void()> act;
    QString notice;
  } cases[] = {
      {"a folder of texts, picked", [&] { chooseFolder(2, local("tirra/texts/readme.txt")); },
       "no .wav files in c:\\tirra\\texts"},
      {"a good folder, picked", [&] { chooseFolder(2, local("tirra/songs/a.wav")); }, ""},
      {"a folder that does not exist, typed", [&] { type(2, "c:\\tirra\\nowhere\\"); },
       "folder not found: c:\\tirra\\nowhere"},
      {"a file typed as a folder", [&] { type(2, "c:\\tirra\\texts\\readme.txt\\"); },
       "not a folder: c:\\tirra\\texts\\readme.txt"},
      {"a good folder, typed", [&] { type(2, "c:\\tirra\\songs\\"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.act();
    if (c.notice.isEmpty()) {
      EXPECT_EQ(files(2), QStringList{"a.wav"});
      EXPECT_EQ(form().songLabels[2]->text(), "Playing (empty)") << "the label shows again what it showed";
      EXPECT_EQ(form().soundListBoxes[2]->toolTip(), kListHint);
    } else {
      EXPECT_EQ(files(2).size(), 0);
      EXPECT_EQ(form().songLabels[2]->text(), c.notice);
      EXPECT_EQ(form().soundListBoxes[2]->toolTip(), c.notice);
    }
  }
  EXPECT_TRUE(st->prompts().messages().isEmpty()) << st->prompts().messages().join(" | ").toStdString();
}

// A session of channel 1 begins: its window holds the clock (10:00) and its Train button
// is down, so checking its box starts it.
void beginSession(TForm1& f, int s) {
  f.keyPath.unguarded().sessions[s].startHour = 10;
  f.keyPath.unguarded().sessions[s].endHour = 11;
  f.trainButtons[s / 2]->setChecked(true);
  f.sessionBoxes[s]->click();
  ASSERT_TRUE(f.keyPath.unguarded().sessions[s].active);
}

TEST_F(SoundLists, ASessionBeginningSwapsTheChannelsTwoListsWithTheirSelections) {
  writeSongs("tirra/A", {"a0.wav", "a1.wav", "a2.wav", "a3.wav", "a4.wav"});
  writeSongs("tirra/B", {"b0.wav", "b1.wav"});
  writeSongs("tirra/C", {"c0.wav", "c1.wav"});
  chooseMode(1);
  chooseFolder(0, local("tirra/A/a0.wav"));
  chooseFolder(1, local("tirra/B/b0.wav"));
  chooseFolder(4, local("tirra/C/c0.wav"));
  clickFile(0, "a3.wav");
  clickFile(1, "b0.wav");
  clickFile(4, "c1.wav");
  form().switchListsBoxes[0]->click();
  writeSongs("tirra/C", {"c00.wav"});  // every list is read again with the swap

  beginSession(form(), 0);
  EXPECT_EQ(form().folderEdits[0]->text(), "c:\\tirra\\B\\");
  EXPECT_EQ(files(0), (QStringList{"b0.wav", "b1.wav"}));
  EXPECT_EQ(form().soundListBoxes[0]->itemIndex(), 0);
  EXPECT_EQ(form().folderEdits[1]->text(), "c:\\tirra\\A\\");
  EXPECT_EQ(files(1).size(), 5);
  EXPECT_EQ(form().soundListBoxes[1]->itemIndex(), 3);
  // Another channel's list keeps its index over the re-read.
  EXPECT_EQ(files(4), (QStringList{"c0.wav", "c00.wav", "c1.wav"}));
  EXPECT_EQ(form().soundListBoxes[4]->itemIndex(), 1);

  // The next beginning swaps nothing.
  beginSession(form(), 1);
  EXPECT_EQ(form().folderEdits[0]->text(), "c:\\tirra\\B\\");
  EXPECT_EQ(form().soundListBoxes[1]->itemIndex(), 3);
}

TEST_F(SoundLists, UpdateSoundListsReadsEveryFolderAgainKeepingTheSelectedIndex) {
  writeSongs("tirra/A", {"a0.wav", "a1.wav", "a2.wav", "a3.wav"});
  writeSongs("tirra/B", {"b0.wav", "b1.wav"});
  chooseMode(1);
  chooseFolder(0, local("tirra/A/a0.wav"));
  chooseFolder(5, local("tirra/B/b0.wav"));
  clickFile(0, "a3.wav");
  clickFile(5, "b1.wav");
  writeSongs("tirra/A", {"a4.wav"});
  ASSERT_TRUE(QFile::remove(local("tirra/B/b1.wav")));

  form().widget<QPushButton>("Update_lists")->click();
  EXPECT_EQ(files(0).size(), 5);
  EXPECT_EQ(form().soundListBoxes[0]->itemIndex(), 3);
  EXPECT_EQ(files(5), QStringList{"b0.wav"});
  EXPECT_EQ(form().soundListBoxes[5]->itemIndex(), -1) << "an index beyond the files selects nothing";
  EXPECT_EQ(form().songLabels[0]->text(), "a3.wav");
}

// The widgets of the "sounds" page that are disabled now, by name.
QSet<QString> disabledOnSoundsPage(TForm1& f) {
  QSet<QString> names;
  for (QWidget* w : f.widget<QWidget>("playbacks_sounds")->findChildren<QWidget*>())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && !w->isEnabled()) names << w->objectName();
  return names;
}

TEST_F(SoundLists, TheLockDisablesExactlyTheChannelsListControls) {
  TForm1& f = form();
  const QSet<QString> before = disabledOnSoundsPage(f);
  for (int l = 0; l < 20; ++l) EXPECT_TRUE(before.contains(QString("play%1").arg(l))) << "Play waits for the engine";

  const QSet<QString> locked = {"playbacks_2",     "playbacks_3",     "playbacks_folder2", "playbacks_folder3",
                                "input2",          "input3",          "reset_counts2",     "reset_counts3",
                                "random_switch2",  "random_switch3",  "auto_scroll2",      "auto_scroll3",
                                "playback_mute_rec2", "switch_lists2", "switch_quota_Tb2"};
  f.lockButtons[1]->click();
  EXPECT_EQ(disabledOnSoundsPage(f) - before, locked);
  EXPECT_EQ(f.lockButtons[1]->text(), "Unlock");
  const QColor face = f.palette().color(QPalette::Button);
  EXPECT_EQ(f.soundListBoxes[3]->palette().color(QPalette::Base), face);
  EXPECT_EQ(f.folderEdits[2]->palette().color(QPalette::Base), face);

  f.lockButtons[1]->click();
  EXPECT_EQ(disabledOnSoundsPage(f), before);
  EXPECT_EQ(f.lockButtons[1]->text(), "Lock");
  EXPECT_EQ(f.soundListBoxes[3]->palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(f.folderEdits[2]->palette().color(QPalette::Base), QColor(Qt::white));

  // While the engine runs, unlocking gives Play back; a channel locked at the start keeps
  // its Play buttons off.
  f.lockButtons[4]->click();
  f.channelModeGroups[0]->clickItem(0);
  f.tmpSoundEdits[0]->setText("c:\\tirra\\tmpSound");
  f.saveEdits[0]->setText("c:\\tirra\\in1");
  f.btnStartEngine->click();
  ASSERT_TRUE(f.engineRunning) << st->prompts().messages().join(" | ").toStdString();
  EXPECT_TRUE(f.playButtons[2]->isEnabled());
  EXPECT_FALSE(f.playButtons[8]->isEnabled());
  f.lockButtons[1]->click();
  EXPECT_FALSE(f.playButtons[2]->isEnabled());
  EXPECT_FALSE(f.playButtons[3]->isEnabled());
  f.lockButtons[1]->click();
  EXPECT_TRUE(f.playButtons[2]->isEnabled());
  EXPECT_TRUE(f.playButtons[3]->isEnabled());
  f.btnStopEngine->click();
  EXPECT_FALSE(f.playButtons[2]->isEnabled());

  // A channel row stored locked loads locked.
  st->db().exec("UPDATE channels SET lock_playbacks = 1 WHERE chan = 7");
  f.channels.close();
  f.loadChannelRow(6);
  EXPECT_EQ(f.lockButtons[6]->text(), "Unlock");
  EXPECT_FALSE(f.soundListBoxes[13]->isEnabled());
  EXPECT_FALSE(f.switchListsBoxes[6]->isEnabled());
}

TEST_F(SoundLists, TheModeShowsOrHidesTheSecondListsAndTheirChoices) {
  TForm1& f = form();
  auto shown = [&](bool two) {
    for (int c = 0; c < 10; ++c) EXPECT_EQ(!f.listPanels[c]->isHidden(), two) << "list_" << c + 1 << "a";
    for (int s = 0; s < 20; ++s) EXPECT_EQ(!f.playbackListCombos[s]->isHidden(), two) << "session_playback_list" << s;
  };
  shown(false);  // channel 10's row holds one list per session
  chooseMode(1);
  shown(true);
  chooseMode(0);
  shown(false);
  // The row decides at start-up; loading one that holds two lists shows them.
  st->db().exec("UPDATE channels SET two_soundlists = 1 WHERE chan = 10");
  f.channels.close();
  f.loadChannelRow(9);
  EXPECT_EQ(f.widget<RadioGroup>("mode")->itemIndex(), 1);
  shown(true);

  // The second list's switch bar shows its position beside it.
  f.switchQuotaBars[3]->setValue(250);
  EXPECT_EQ(f.switchQuotaLabels[3]->value(), 250);
  EXPECT_EQ(f.switchQuotaLabels[2]->value(), 100);
}

}  // namespace
