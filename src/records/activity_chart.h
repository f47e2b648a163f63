#pragma once
// Draws an activity model (records/data/activity.h): one band per bird, pecks above and
// playbacks below the band's middle line, one bar per hour, the light period of every
// day shaded, the days marked along the bottom.
#include <QWidget>

#include "records/data/activity.h"

class ActivityChart : public QWidget {
  Q_OBJECT
 public:
  explicit ActivityChart(QWidget* parent = nullptr);
  void setModel(const tirra::records::ActivityModel& model);
  const tirra::records::ActivityModel& model() const { return model_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  tirra::records::ActivityModel model_;
};
