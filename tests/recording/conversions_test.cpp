// The recording bars as a user moves them: each position becomes a recording-control
// value (on its own channel, or on all ten for the station-wide bars) and a read-out.
#include <QSlider>
#include <gtest/gtest.h>

#include "recording/component/ztbird.h"
#include "support/station.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"

namespace {

using tirra::test::Station;

enum class Value { Long, Float, None };

struct Conversion {
  const char* control;   // the bar moved
  int position;          // where to (beyond the range stops at its end)
  Value kind;            // the value it sets on the recording control
  int id;
  double expected;
  const char* readout;   // the number shown beside the bar, if any
  const char* shown;
};

// Channel 4's own bars, then the bars for all channels.
const Conversion kPerChannel[] = {
    {"trckThreshold4", 160, Value::Long, 2, 51200, "thresh4", "51"},
    {"trckThreshold4", 1, Value::Long, 2, 320, "thresh4", "0"},
    {"trckThreshold4", 400, Value::Long, 2, 51200, "thresh4", "51"},
    {"gain4", -50, Value::Float, 0, 50.0, "gainN4", "50"},
    {"gain4", -7, Value::Float, 0, 7.0, "gainN4", "7"},
    {"vol4", 4, Value::Long, 13, -4000, nullptr, nullptr},
    {"vol4", 1, Value::Long, 13, -1000, nullptr, nullptr},
    {"scaler4", 0, Value::Float, 1, 0.0, "scalerN4", "0.0"},
    {"scaler4", 100, Value::Float, 1, 10.0, "scalerN4", "10.0"},
    {"scaler4", 25, Value::Float, 1, 2.5, "scalerN4", "2.5"},
};
const Conversion kAllChannels[] = {
    {"pre_thresh_buffer", 300, Value::Long, 17, 13230, "pre_thresh_buffer_val", "300"},
    {"pre_thresh_buffer", 1, Value::Long, 17, 44, "pre_thresh_buffer_val", "1"},
    {"pre_thresh_buffer", 5000, Value::Long, 17, 220500, "pre_thresh_buffer_val", "5000"},
    {"minimum_recording_duration", 5, Value::Long, 3, 5000, "duration", "5000"},
    {"minimum_recording_duration", 10, Value::Long, 3, 10000, "duration", "10000"},
    {"MaxDur", 1000, Value::Long, 6, 1000000, "MaxDurN", "1000000"},
    {"MaxDur", 1, Value::Long, 6, 1000, "MaxDurN", "1000"},
    {"SoundDurTb", 0, Value::Long, 7, 0, "peaksN", "0"},
    {"SoundDurTb", 5000, Value::Long, 7, 5000, "peaksN", "5000"},
    {"speed", 10, Value::Long, 15, 5990, nullptr, nullptr},
    {"speed", 5999, Value::Long, 15, 1, nullptr, nullptr},
    {"direct_recording_duration", 500, Value::None, 0, 0, "direct_recording_duration_val", "500"},
};

class Conversions : public ::testing::Test {
 protected:
  void SetUp() override { st.start(); }
  TForm1& form() { return st.form(); }

  // Drags the bar to the position, from another one so that it really moves.
  void move(const char* name, int position) {
    auto* bar = form().widget<QSlider>(name);
    bar->setSliderPosition(position == bar->minimum() ? bar->maximum() : bar->minimum());
    bar->setSliderPosition(position);
  }

  double valueOf(int c, const Conversion& k) {
    TztBird* bird = form().birdControls[c];
    return k.kind == Value::Long ? bird->GetLongValue(k.id) : bird->GetFloatValue(k.id);
  }

  void check(const Conversion& k, int firstChannel, int lastChannel) {
    const std::string what = std::string(k.control) + " at " + std::to_string(k.position);
    move(k.control, k.position);
    if (k.kind != Value::None) {
      for (int c = firstChannel; c <= lastChannel; ++c) EXPECT_DOUBLE_EQ(valueOf(c, k), k.expected) << what << ", channel " << c + 1;
    }
    if (k.readout) {
      EXPECT_EQ(form().widget<NumLab>(k.readout)->text(), k.shown) << what;
    }
  }

  Station st;
};

TEST_F(Conversions, ChannelBarsSetTheirOwnChannelOnly) {
  const int c = 3;
  for (const Conversion& k : kPerChannel) {
    const double neighbour = valueOf(c + 1, k);
    check(k, c, c);
    EXPECT_EQ(valueOf(c + 1, k), neighbour) << k.control << ": channel 5 changed too";
  }
}

TEST_F(Conversions, StationWideBarsSetAllTenChannels) {
  for (const Conversion& k : kAllChannels) check(k, 0, 9);
}

TEST_F(Conversions, TheDisplayChoiceMovesTheSpeedBar) {
  struct Case {
    int item;
    int speed;
    int speedValue;
    int displayType;
  } cases[] = {
      {0, 5995, 5, 2},  // "Oscilloscope"
      {1, 5500, 500, 1},  // "Scrolling"
  };
  for (const Case& k : cases) {
    form().display_types->clickItem(k.item);
    EXPECT_EQ(form().speed->value(), k.speed) << k.item;
    for (int c = 0; c < 10; ++c) {
      EXPECT_EQ(form().birdControls[c]->GetLongValue(15), k.speedValue) << k.item << ", channel " << c + 1;
      EXPECT_EQ(form().birdControls[c]->GetLongValue(16), k.displayType) << k.item << ", channel " << c + 1;
    }
  }
  // The oscilloscope's speeds run from 1 to 100.
  form().display_types->clickItem(0);
  move("speed", 0);
  EXPECT_EQ(form().speed->value(), 5900);
  EXPECT_EQ(form().birdControls[6]->GetLongValue(15), 100);
}

}  // namespace
