/*
 * Lays out the controls above a scrolling chart and connects nothing: whoever opens the window
 * wires the spin box and the button and fills in the chart and the summary.
 */
#include "records/activity_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "records/activity_chart.h"

ActivityWindow::ActivityWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("activityWindow");
  setWindowTitle("Activity at a glance");
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Last"));
  days = new QSpinBox;
  days->setObjectName("activityDays");
  days->setRange(1, 60);
  // Set before anyone can be connected to the box, so the starting value triggers no count.
  days->setValue(7);
  days->setSuffix(" days");
  days->setToolTip("how many days back the chart reaches, today included");
  row->addWidget(days);
  refresh = new QPushButton("Refresh");
  refresh->setObjectName("activityRefresh");
  row->addWidget(refresh);
  summary = new QLabel;
  summary->setObjectName("activitySummary");
  row->addWidget(summary, 1);
  v->addLayout(row);
  chart = new ActivityChart;
  auto* scroll = new QScrollArea;
  scroll->setWidget(chart);
  // Lets the chart widen with the window, while its minimum height brings up the scroll bar.
  scroll->setWidgetResizable(true);
  v->addWidget(scroll, 1);
  resize(1100, 640);
}
