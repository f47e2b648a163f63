// The health watch on a running station, its conditions made for real: a channel whose
// file input is silence, one whose input is clipped song, and a key held on the stand-in
// card, with the station's clock moved on. Each shows on the channel's light (amber for a
// warning, red for an alarm, green when nothing is wrong), in its hint, in the list of
// conditions on "Log & options" with the time it began and ended, and in System Messages.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include "operant/standin_card.h"
#include "platform/clock.h"
#include "recording/component/sound_helpers.h"
#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "support/wait.h"
#include "widgets/shape.h"

namespace {

using namespace tirra::test;

const QColor kGreen(0, 170, 0), kAmber(255, 170, 0), kRed(220, 0, 0);

class HealthStation : public StationTest {
 protected:
  void beforeStart() override {
    card.install();
    tirra::setNow(t0);
  }
  void TearDown() override {
    runKeys({"release", "1"});
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  // Channel c (0..9) plays the WAV file `song` as its input, with no gap.
  void fileInput(int c, const Samples& song) {
    const QString file = songs.filePath(QStringLiteral("input%1.wav").arg(c + 1));
    ASSERT_TRUE(writeWav(file, song));
    prompts().dialogScripts.push_back([file](QDialog* d) {
      auto* device = d->findChild<QComboBox*>("inputDevice");
      device->setCurrentIndex(device->findText("File or folder…"));
      d->findChild<QLineEdit*>("inputFile")->setText(file);
      d->findChild<QSpinBox*>("inputGap")->setValue(0);
      d->findChild<QDialogButtonBox*>("buttons")->button(QDialogButtonBox::Ok)->click();
      return d->result();
    });
    form().widget<QPushButton>(QStringLiteral("options%1").arg(c + 1))->click();
    prepareChannel(c);
  }
  // A look of the health watch at `at` on the station's clock, once every recording
  // channel has taken in more sound since the last look; its outcome shown.
  void lookAt(const QDateTime& at, std::initializer_list<int> recording) {
    for (int c : recording) {
      const auto before = bird(c)->status().samplesProcessed;
      ASSERT_TRUE(waitFor([&] { return bird(c)->status().samplesProcessed > before + 4410; }))
          << "channel " << c + 1 << " takes in no sound";
    }
    tirra::setNow(at);
    form().lookAtHealth();
    // The monitor answers on its own thread, queued; the window shows it once it runs.
    waitFor([&] { return false; }, 300);
  }
  QColor lightOf(int c) { return form().healthLights[c]->brushColor(); }
  // The rows of the conditions list: began, ended, channel, severity, condition.
  QList<QStringList> conditionRows() {
    QList<QStringList> rows;
    QTableWidget* t = form().healthConditions;
    for (int r = 0; r < t->rowCount(); ++r) {
      QStringList row;
      for (int i = 0; i < t->columnCount(); ++i) row << t->item(r, i)->text();
      rows << row;
    }
    return rows;
  }
  QDateTime t0{QDate(2026, 3, 2), QTime(10, 0, 0)};
  QTemporaryDir songs;
  StandInCard card;
};

TEST_F(HealthStation, ASilentAndAClippedInputShowOnTheirLightsListAndMessagesAndEnd) {
  fileInput(0, silence(2 * 44100));
  Samples clipped;
  for (int i = 0; i < 44100; ++i) clipped.push_back(i % 50 < 25 ? 32767 : -32768);  // a full-scale square
  fileInput(1, clipped);
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();

  lookAt(t0, {0, 1});
  EXPECT_EQ(lightOf(0), kGreen);
  EXPECT_EQ(lightOf(1), kGreen);
  EXPECT_EQ(lightOf(2), kGreen) << "a channel that does not record has nothing wrong";

  // A minute on: channel 2's last minute was all at full scale; channel 1 is flat, but
  // not for long enough.
  lookAt(t0.addSecs(60), {0, 1});
  EXPECT_TRUE(waitFor([&] { return lightOf(1) == kAmber; }));
  EXPECT_EQ(lightOf(0), kGreen);
  EXPECT_TRUE(form().healthLights[1]->toolTip().startsWith("warning since 2026-03-02 10:01:00: Channel 2: "))
      << form().healthLights[1]->toolTip().toStdString();

  // Ten minutes after the first look, channel 1's input has been flat for ten minutes.
  lookAt(t0.addSecs(600), {0, 1});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kRed; }));
  EXPECT_EQ(form().stationHealthLight->brushColor(), kRed) << "the station's light shows the worst";
  EXPECT_TRUE(form().healthLights[0]->toolTip().contains(
      "alarm since 2026-03-02 10:00:00: Channel 1: the input is flat (silent or below -80 dBFS) for 10 min"))
      << form().healthLights[0]->toolTip().toStdString();
  const QString messages = form().messages->toPlainText();
  EXPECT_TRUE(messages.contains("Health warning: Channel 2: 100.0 % of the last minute's samples at full scale"))
      << messages.toStdString();
  EXPECT_TRUE(messages.contains("Health alarm: Channel 1: the input is flat")) << messages.toStdString();
  QList<QStringList> rows = conditionRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].mid(0, 4), (QStringList{"2026-03-02 10:00:00", "", "1", "alarm"}));
  EXPECT_EQ(rows[1].mid(0, 4), (QStringList{"2026-03-02 10:01:00", "", "2", "warning"}));

  // Recording stopped: nothing of it can be wrong any more; each condition ends.
  form().btnStopEngine->click();
  tirra::setNow(t0.addSecs(700));
  form().lookAtHealth();
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kGreen && lightOf(1) == kGreen; }));
  rows = conditionRows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0][1], "2026-03-02 10:11:40");
  EXPECT_EQ(rows[1][1], "2026-03-02 10:11:40");
  EXPECT_TRUE(form().messages->toPlainText().contains("Health: ended: Channel 1: the input is flat"));
}

TEST_F(HealthStation, AKeyHeldForAMinuteIsAStuckKey) {
  form().NIcard_exists->setChecked(true);
  ASSERT_EQ(runKeys({"press", "1"}).exitCode, 0);
  tick();  // the keys are read
  lookAt(t0, {});
  EXPECT_EQ(lightOf(0), kGreen);
  tick();
  lookAt(t0.addSecs(61), {});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kAmber; }));
  EXPECT_TRUE(form().healthLights[0]->toolTip().contains("Channel 1: key 1 pressed for 61 s"))
      << form().healthLights[0]->toolTip().toStdString();
  ASSERT_EQ(runKeys({"release", "1"}).exitCode, 0);
  tick();
  lookAt(t0.addSecs(70), {});
  EXPECT_TRUE(waitFor([&] { return lightOf(0) == kGreen; }));
  EXPECT_TRUE(form().messages->toPlainText().contains("Health: ended: Channel 1: key 1 pressed for"));
}

}  // namespace
