// The "Recording" page: channel modes, trigger parameters, gain and output folders.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/page_building.h"
#include "shell/pages.h"

using namespace pages;

namespace {

// One station-wide parameter: caption, slider, read-out and unit on a row.
void parameterRow(QGridLayout* g, int row, const QString& caption, QSlider* slider, NumLab* readout,
                  const QString& unit) {
  g->addWidget(label({}, caption), row, 0);
  slider->setMinimumWidth(360);
  g->addWidget(slider, row, 1);
  readout->setMinimumWidth(60);
  g->addWidget(readout, row, 2);
  g->addWidget(label({}, unit), row, 3);
}

QWidget* modePage() {
  auto* w = new QWidget;
  w->setObjectName("recording_mode");
  auto* v = new QVBoxLayout(w);
  v->addWidget(note(
      "Trigger activated: recording starts when the sound amplitude crosses the threshold. "
      "Simple recording: continuous recording, divided into files of the length set below. "
      "Off: the channel does not record."));
  // Ten groups fill two rows of five: channel 7 gives row 6 / 5 = 1 and column 6 % 5 = 1, so it
  // sits under channel 2.
  auto* grid = new QGridLayout;
  const QStringList items{"Trigger activated", "Simple recording", "Off"};
  for (int n = 1; n <= 10; ++n)
    grid->addWidget(radioGroup(QString("channel_mode%1").arg(n), QString("Channel %1").arg(n), items, 2),
                    (n - 1) / 5, (n - 1) % 5);
  v->addLayout(grid);
  auto* epochs = new QHBoxLayout;
  epochs->addWidget(label({}, "Simple recording epochs:"));
  // The bar counts seconds while runRecordingEpochs counts ticks, ten to one: at 30 the epoch ends
  // on the first tick count above 300, which is 301, and the count then goes back to 0.
  auto* s = trackBar("direct_recording_duration", 1, 500, 30);
  s->setMinimumWidth(300);
  epochs->addWidget(s);
  epochs->addWidget(numLab("direct_recording_duration_val", 30));
  epochs->addWidget(label({}, "sec"));
  epochs->addStretch(1);
  v->addLayout(epochs);
  // Takes the spare height, so the rows above stay together at the top.
  v->addStretch(1);
  return w;
}

// Each bar and its read-out get separate starting values, so a changed default must be changed in
// both. The scales differ: 300 on the first bar reads 300 ms, but 1 on the second reads 1000 ms.
QWidget* triggerPage() {
  auto* w = new QWidget;
  w->setObjectName("recording_trigger");
  auto* v = new QVBoxLayout(w);
  auto* g = new QGridLayout;
  g->setVerticalSpacing(14);
  parameterRow(g, 0, "Pre-threshold recording duration", trackBar("pre_thresh_buffer", 0, 5000, 300),
               numLab("pre_thresh_buffer_val", 300), "ms");
  parameterRow(g, 1, "Post-threshold recording duration",
               trackBar("minimum_recording_duration", 1, 10, 1), numLab("duration", 1000), "ms");
  // This bar is in seconds and its read-out in milliseconds; restoreRecordingDefaults likewise
  // multiplies the bar by 1000, so 30 becomes 30000.
  parameterRow(g, 2, "Maximal recording duration limit", trackBar("MaxDur", 1, 1000, 30),
               numLab("MaxDurN", 30000), "ms");
  parameterRow(g, 3, "Save if threshold was crossed", trackBar("SoundDurTb", 0, 5000, 1000),
               numLab("peaksN", 1000), "times");
  // The grid was made without a parent; its widgets become children of the page only when it is
  // added here.
  v->addLayout(g);
  v->addStretch(1);
  return w;
}

QWidget* gainPage() {
  auto* w = new QWidget;
  w->setObjectName("recording_gain");
  auto* g = new QGridLayout(w);
  g->addWidget(label({}, "Input scaler of each channel (0.0 to 10.0):"), 0, 0, 1, 4);
  for (int n = 1; n <= 10; ++n) {
    // Row 0 holds the heading, so channel n takes row n and row 11 below is the first free one.
    const int r = n;
    g->addWidget(label({}, QString("Channel %1").arg(n)), r, 0);
    // Sliders hold whole numbers, so a step stands for 0.1: 10 reads 1.0 and the top, 100, is
    // 10.0.
    auto* s = trackBar(QString("scaler%1").arg(n), 0, 100, 10);
    s->setMinimumWidth(400);
    g->addWidget(s, r, 1);
    g->addWidget(numLab(QString("scalerN%1").arg(n), 1.0, 1), r, 2);
  }
  g->setRowStretch(11, 1);
  g->setColumnStretch(3, 1);
  return w;
}

QWidget* outputPage() {
  auto* w = new QWidget;
  w->setObjectName("recording_output");
  auto* v = new QVBoxLayout(w);
  v->addWidget(note(
      "Sounds wait in the temporary folder until they are kept; kept sounds move to the stage 1 "
      "folder, which the other modules read."));
  auto* g = new QGridLayout;
  for (int n = 1; n <= 10; ++n) {
    g->addWidget(label({}, QString("Channel %1").arg(n)), n - 1, 0);
    g->addWidget(label({}, "Temporary sound folder:"), n - 1, 1);
    // "Start" checks both texts of an active channel, and an empty one counts as an invalid
    // folder. For a held channel they are read again at each retry, so a path corrected here is
    // tried without a restart.
    g->addWidget(edit(QString("tmpSound%1").arg(n), "c:\\tirra\\in0\\", "click 'hold on' to enable"), n - 1, 2);
    g->addWidget(label({}, "Stage 1 sound folder:"), n - 1, 3);
    g->addWidget(edit(QString("save%1").arg(n), "c:\\tirra\\in0\\", "click 'hold on' to enable"), n - 1, 4);
  }
  v->addLayout(g);
  v->addStretch(1);
  return w;
}

}  // namespace

// The page is returned without a parent; whoever places it takes ownership, and the tabs and
// controls go with it.
QWidget* buildRecordingPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet2");
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  // Both buttons are disabled while the engine runs, by applyRunningButtons, and come back with
  // applyStoppedButtons.
  top->addWidget(button("SaveDefault", "Save Default", "save the channels' settings"));
  top->addWidget(button("loadConfig", "Load Config"));
  top->addStretch(1);
  v->addLayout(top);
  auto* tabs = named(new QTabWidget, "recording_tabs");
  tabs->addTab(modePage(), "Mode");
  tabs->addTab(triggerPage(), "Trigger parameters");
  tabs->addTab(gainPage(), "Gain");
  tabs->addTab(outputPage(), "Recording output");
  v->addWidget(tabs, 1);
  return page;
}
