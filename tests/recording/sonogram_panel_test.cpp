// A channel panel shows the sonogram of the channel's last kept recording when its
// "Sono" toggle is down, and a click on it opens the larger window with axes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

#include "platform/paths.h"
#include "recording/component/wav_files.h"
#include "recording/component/ztbird.h"
#include "recording/sonogram/sonogram_view.h"
#include "support/station_fixture.h"
#include "support/wait.h"

namespace {

using tirra::sono::SonogramView;
using tirra::sono::SonogramWindow;

// A second of a steady tone as a kept recording, written a moment after the last one.
void keptTone(const QString& folder, const QString& name, double hz, int ageSeconds) {
  QDir().mkpath(folder);
  std::vector<std::int16_t> s(tirra::rec::kSampleRate);
  for (std::size_t n = 0; n < s.size(); ++n)
    s[n] = std::int16_t(12000 * std::sin(2 * M_PI * hz * n / tirra::rec::kSampleRate));
  tirra::rec::WavWriter w;
  ASSERT_TRUE(w.open(folder + "/" + name));
  w.write(s.data(), s.size());
  ASSERT_TRUE(w.close());
  QFile f(folder + "/" + name);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

// The frequency of the loudest bin in the middle frame of a view's sonogram.
double peakHz(const SonogramView* v) {
  const auto& g = *v->picture().sonogram;
  return g.binFrequency(g.peakBin(g.frames / 2));
}

using SonogramPanel = tirra::test::StationTest;

TEST_F(SonogramPanel, TheToggleShowsTheLastKeptRecordingsSonogramInPlaceOfTheWaveform) {
  prepareChannel(0);
  const QString folder = tirra::localPath("c:\\tirra\\in1");
  keptTone(folder, "bird_a_older.wav", 1500, 60);
  keptTone(folder, "bird_a_newest.wav", 5000, 5);
  auto* toggle = form().findChild<QToolButton*>("sonoToggle1");
  auto* view = form().findChild<SonogramView*>("sonogram1");
  ASSERT_TRUE(toggle && view);
  // The waveform is the default.
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(bird(0)->isHidden());

  toggle->click();
  EXPECT_FALSE(view->isHidden());
  EXPECT_TRUE(bird(0)->isHidden());
  ASSERT_TRUE(tirra::test::waitFor([&] { return view->picture().sonogram != nullptr; }));
  EXPECT_TRUE(view->picture().file.endsWith("bird_a_newest.wav")) << view->picture().file.toStdString();
  EXPECT_NEAR(peakHz(view), 5000, view->picture().sonogram->binWidth());
  EXPECT_FALSE(view->picture().image.isNull());

  // A click opens it larger, with the axes around it.
  QTest::mouseClick(view, Qt::LeftButton);
  SonogramWindow* large = view->largeWindow();
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(large->isVisible());
  EXPECT_EQ(large->plot->picture().file, view->picture().file);
  EXPECT_GT(large->plot->plotRect().width(), view->width());
  EXPECT_TRUE(large->windowTitle().endsWith("bird_a_newest.wav"));

  // Back to the waveform; the other channels never changed.
  toggle->click();
  EXPECT_TRUE(view->isHidden());
  EXPECT_FALSE(bird(0)->isHidden());
  EXPECT_TRUE(form().findChild<SonogramView*>("sonogram2")->isHidden());
  large->close();
}

TEST_F(SonogramPanel, NoKeptRecordingOrAnUnreadableOneSaysSo) {
  prepareChannel(1);
  auto* view = form().findChild<SonogramView*>("sonogram2");
  form().findChild<QToolButton*>("sonoToggle2")->click();
  ASSERT_TRUE(tirra::test::waitFor([&] { return view->message().startsWith("no kept recording in"); }))
      << view->message().toStdString();
  EXPECT_EQ(view->picture().sonogram, nullptr);
  QTest::mouseClick(view, Qt::LeftButton);  // nothing to show larger
  EXPECT_EQ(view->largeWindow(), nullptr);

  // A file that is no sound: the reason is shown, nothing crashes.
  const QString folder = tirra::localPath("c:\\tirra\\in2");
  QDir().mkpath(folder);
  QFile bad(folder + "/broken.wav");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a wave file at all");
  bad.close();
  form().findChild<QToolButton*>("sonoToggle2")->click();
  form().findChild<QToolButton*>("sonoToggle2")->click();
  ASSERT_TRUE(tirra::test::waitFor([&] { return !view->message().startsWith("no kept") && !view->message().startsWith("reading"); }));
  EXPECT_FALSE(view->message().isEmpty());
  EXPECT_EQ(view->picture().sonogram, nullptr);
}

}  // namespace
