// The station on a machine without the card's library: nothing complains, the keys read
// as pressed (levels 0), and the window still closes.
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "operant/daqmx.h"
#include "support/station_fixture.h"
#include "widgets/shape.h"

namespace {

// A station on a machine where the card's library is not to be found.
class StationWithoutCard : public tirra::test::StationTest {
 protected:
  void beforeStart() override { qputenv("TIRRA_DAQMX_LIBRARY", "/nonexistent/libnidaqmx.so"); }
};

TEST_F(StationWithoutCard, EnablingSaysNothingDetectorsStayRedAndClosingWorks) {
  TForm1& f = form();
  f.NIcard_exists->setChecked(true);
  EXPECT_FALSE(tirra::daqmx::libraryLoaded());
  f.controls->setCurrentWidget(f.devices);
  tick(3);
  EXPECT_TRUE(prompts().transcript.empty());
  for (int k = 0; k < 20; ++k) EXPECT_EQ(f.detectShapes[k]->brushColor(), QColor(255, 0, 0)) << k;
  QCloseEvent ev;
  QCoreApplication::sendEvent(&f, &ev);
  EXPECT_TRUE(ev.isAccepted());
  EXPECT_EQ(f.windowTitle(), "Please wait");
  EXPECT_TRUE(prompts().transcript.empty());
}

}  // namespace
