// Connects the records handlers of the window to their widgets.
#include "shell/wiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/errorguard.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

// The widgets are named by text, so the compiler does not notice when a name here and one in the
// design differ.
void TForm1::connectRecordsHandlers() {
  // The key-peck log.
  onWidget<QPushButton>(this, "BitBtn6", &QPushButton::clicked, &TForm1::BitBtn6Click);
  onWidget<QPushButton>(this, "ToExel", &QPushButton::clicked, &TForm1::ToExelClick);
  onWidget<QPushButton>(this, "activity", &QPushButton::clicked, &TForm1::activityClick);
  onWidget<QPushButton>(this, "empty_table", &QPushButton::clicked, &TForm1::empty_tableClick);
  // Unlike clicked, valueChanged and the toggled signals below also fire when code changes the
  // control.
  onWidget<QSlider>(this, "keypeck_Tb", &QSlider::valueChanged, &TForm1::keypeck_TbChange);
  // One start gives one grid refresh, 300 ms later.
  keypeckRefresh.setSingleShot(true);
  keypeckRefresh.setInterval(300);
  tirra::wiring::onTimeout(this, keypeckRefresh, &TForm1::refreshKeypeckGrid);
  followKeypeckGrid();
  onWidget<QCheckBox>(this, "key_track", &QCheckBox::toggled, &TForm1::key_trackClick);
  onWidget<QCheckBox>(this, "key_track1", &QCheckBox::toggled, &TForm1::key_track1Click);

  // Birds from the animals register: "New" and "Change" of each channel.
  onFamily<QToolButton>(this, "set%1", 1, 10, &QToolButton::clicked, &TForm1::set1Click);
  // Both families share a handler that finds the channel from the sender: chang_bird4 gives index
  // 3 and opens the selection page, set4 the page for a new bird.
  onFamily<QToolButton>(this, "chang_bird%1", 1, 10, &QToolButton::clicked, &TForm1::set1Click);
}
