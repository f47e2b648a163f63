// Connects the records handlers of the window to their widgets.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "platform/errorguard.h"
#include "shell/wiring.h"

using tirra::wiring::onFamily;
using tirra::wiring::onWidget;

void TForm1::connectRecordsHandlers() {
  // The key-peck log.
  onWidget<QPushButton>(this, "BitBtn6", &QPushButton::clicked, [](TForm1* f) { f->BitBtn6Click(); });
  onWidget<QPushButton>(this, "ToExel", &QPushButton::clicked, [](TForm1* f) { f->ToExelClick(); });
  onWidget<QPushButton>(this, "activity", &QPushButton::clicked, [](TForm1* f) { f->activityClick(); });
  onWidget<QPushButton>(this, "empty_table", &QPushButton::clicked, [](TForm1* f) { f->empty_tableClick(); });
  onWidget<QSlider>(this, "keypeck_Tb", &QSlider::valueChanged, [](TForm1* f) { f->keypeck_TbChange(); });
  keypeckRefresh.setSingleShot(true);
  keypeckRefresh.setInterval(300);
  QObject::connect(&keypeckRefresh, &QTimer::timeout, this,
                   [this] { tirra::guard([this] { refreshKeypeckGrid(); }); });
  followKeypeckGrid();
  onWidget<QCheckBox>(this, "key_track", &QCheckBox::toggled, [](TForm1* f) { f->key_trackClick(); });
  onWidget<QCheckBox>(this, "key_track1", &QCheckBox::toggled, [](TForm1* f) { f->key_track1Click(); });

  // Birds from the animals register: "New" and "Change" of each channel.
  onFamily<QToolButton>(this, "set%1", 1, 10, &QToolButton::clicked, [](TForm1* f, QObject* s) { f->set1Click(s); });
  onFamily<QToolButton>(this, "chang_bird%1", 1, 10, &QToolButton::clicked,
                        [](TForm1* f, QObject* s) { f->set1Click(s); });
}
