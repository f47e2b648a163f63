#pragma once
// The "Activity at a glance" window: the number of days to show, the chart, and what was
// counted. The station fills it (records/activity_view.cpp).
#include <QDialog>

class ActivityChart;
class QLabel;
class QPushButton;
class QSpinBox;

class ActivityWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ActivityWindow(QWidget* parent);
  QSpinBox* days = nullptr;        // "activityDays": how many days back, today included
  QPushButton* refresh = nullptr;  // "activityRefresh"
  QLabel* summary = nullptr;       // "activitySummary"
  ActivityChart* chart = nullptr;  // "activityChart"
};
