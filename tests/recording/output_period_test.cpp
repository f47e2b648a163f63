// A channel's output period, chosen in its setup dialog: the device it plays on runs at
// that period once recording starts, "Save" keeps it in the station's own table
// channel_outputs (the channels table keeps its shape), and the next start reads it back.
// A station that never changes a period adds no table to the lab's database.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "recording/component/bird_values.h"
#include "recording/component/test_devices.h"
#include "recording/component/ztbird.h"
#include "recording/component/ztbirdengine.h"
#include "support/station_fixture.h"

namespace {

using tirra::rec::LongValue;

class OutputPeriod : public tirra::test::StationTest {
 protected:
  void SetUp() override {
    tirra::test::BirdBox::instance();  // ALSA's configuration, before anything opens the sound system
    StationTest::SetUp();
  }
  void TearDown() override {
    if (form().engineRunning) form().btnStopEngine->click();
    StationTest::TearDown();
  }
  // Channel 1's setup dialog answered with the bird box and, when given, this period;
  // what the period box offered and showed is kept.
  void setUpChannelOne(int frames) {
    prompts().dialogScripts.push_back([this, frames](QDialog* d) {
      const int result = tirra::test::chooseBirdBoxInSetupDialog(d);
      auto* period = d->findChild<QComboBox*>(QStringLiteral("outputPeriod"));
      if (!period) return int(QDialog::Rejected);
      offered.clear();
      for (int i = 0; i < period->count(); ++i) offered << period->itemText(i);
      shown = period->currentText();
      gives = d->findChild<QLabel*>(QStringLiteral("outputGives"))->text();
      if (frames > 0) period->setCurrentIndex(period->findData(frames));
      return result;
    });
    form().widget<QPushButton>("options1")->click();
  }
  QStringList offered;
  QString shown, gives;
};

TEST_F(OutputPeriod, TheChosenPeriodDrivesTheOutputIsSavedAndComesBack) {
  EXPECT_FALSE(db().tables().contains("channel_outputs")) << "a station that changed no period adds no table";
  setUpChannelOne(128);
  EXPECT_EQ(offered, (QStringList{"64 frames (1.5 ms)", "128 frames (2.9 ms)", "256 frames (5.8 ms)",
                                  "512 frames (11.6 ms)", "1024 frames (23.2 ms)"}));
  EXPECT_EQ(shown, "256 frames (5.8 ms)") << "the default period";
  EXPECT_TRUE(gives.startsWith("the device's own lowest latency: ")) << gives.toStdString();
  EXPECT_EQ(bird(0)->GetLongValue(LongValue::OutputPeriod), 128);

  prepareChannel(0);
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();
  EXPECT_EQ(form().ztBirdEngine1->outputPeriod(bird(0)), 128u);
  form().btnStopEngine->click();

  form().save_config->click();
  ASSERT_TRUE(db().tables().contains("channel_outputs"));
  EXPECT_EQ(db().rows("SELECT chan, output_period FROM channel_outputs"), (QVector<QVariantList>{{1, 128}}));

  endStation();
  startStationAgain(false);
  EXPECT_EQ(bird(0)->GetLongValue(LongValue::OutputPeriod), 128);
  setUpChannelOne(0);
  EXPECT_EQ(shown, "128 frames (2.9 ms)") << "the dialog opens at the stored period";
}

// Channels on one device run it at the shortest period any of them asks; a channel that
// chose none plays at the default.
TEST_F(OutputPeriod, ADeviceRunsAtTheShortestPeriodOfItsChannels) {
  setUpChannelOne(0);
  prepareChannel(0);
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();
  EXPECT_EQ(form().ztBirdEngine1->outputPeriod(bird(0)), 256u);
  EXPECT_EQ(form().ztBirdEngine1->outputPeriod(bird(1)), 0u) << "channel 2 plays on no device";
  form().btnStopEngine->click();

  setUpChannelOne(512);
  prompts().dialogScripts.push_back([](QDialog* d) {
    const int result = tirra::test::chooseBirdBoxInSetupDialog(d);
    auto* period = d->findChild<QComboBox*>(QStringLiteral("outputPeriod"));
    period->setCurrentIndex(period->findData(64));
    return result;
  });
  form().widget<QPushButton>("options2")->click();
  prepareChannel(1);
  form().btnStartEngine->click();
  ASSERT_TRUE(form().engineRunning) << messagesShown();
  EXPECT_EQ(form().ztBirdEngine1->outputPeriod(bird(0)), 64u);
  EXPECT_EQ(form().ztBirdEngine1->outputPeriod(bird(1)), 64u);
}

}  // namespace
