// Starting without a click: `--start` presses "Start" once the start-up has finished,
// with the same refusals and messages as a click.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/paths.h"
#include "support/station_fixture.h"

namespace {

class StartOption : public tirra::test::StationTest {
 protected:
  void start() override {
    // The flag goes up before the base class runs the start-up, because the option acts when that
    // start-up finishes. The tests below therefore never press the button themselves: by the time
    // a test body runs, the start has been made or refused.
    form().startWhenReady = true;
    StationTest::start();
  }
};

class StartOptionWithAChannel : public StartOption {
 protected:
  void beforeStart() override {
    // The tables must exist first, since the next call changes a row that is already there.
    createTables();
    updateChannelRow(0, {{"m_lBirdState", 1},
                         {"m_sTempFilePath", "c:\\tirra\\tmpStart"}});
  }
};

TEST_F(StartOptionWithAChannel, RecordingRunsAfterTheStartUpWithItsFoldersMade) {
  EXPECT_TRUE(form().engineRunning) << messagesShown();
  EXPECT_FALSE(form().btnStartEngine->isEnabled());
  EXPECT_TRUE(form().btnStopEngine->isEnabled());
  // The row's folder c:\tirra\tmpStart is looked for under the home folder, which stands in for
  // drive c.
  EXPECT_TRUE(QDir(home().path() + "/tirra/tmpStart").exists());
  EXPECT_TRUE(QDir(tirra::localPath(form().saveEdits[0]->text())).exists()) << form().saveEdits[0]->text().toStdString();
  EXPECT_TRUE(prompts().transcript.empty()) << messagesShown();
}

TEST_F(StartOption, NothingActiveRefusesAsAClickDoes) {
  EXPECT_FALSE(form().engineRunning);
  // Comparing the whole list also proves that no second message was shown.
  EXPECT_EQ(prompts().messages(),
            QStringList{"There is nothing to record: Please configure & activate at least one of the channels "
                        "first."});
}

class StartOptionAfterAFailedStartUp : public StartOption {
 protected:
  void beforeStart() override {
    createTables();
    // Renaming frees the name settings for the unreadable table put in its place.
    db().exec("RENAME TABLE settings TO settings_kept");
    db().makeUnreadable("settings");
  }
};

TEST_F(StartOptionAfterAFailedStartUp, DoesNotStartAndSaysWhyInSystemMessages) {
  EXPECT_FALSE(form().engineRunning);
  EXPECT_TRUE(form().wait->isVisible());
  EXPECT_TRUE(form().messages->toPlainText().contains("Recording was not started: the start-up did not finish."))
      << form().messages->toPlainText().toStdString();
}

}  // namespace
