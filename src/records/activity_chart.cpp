/*
 * Paints the model last given to setModel as bands of fixed height, with hour columns whose width
 * follows the widget. setModel derives the minimum height from the number of birds, so many birds
 * make the chart taller instead of squeezing the bands, while the horizontal scale is worked out
 * again at each paint. The painting order matters: the light and dark shading lies under the bars,
 * and the lines and day labels go on top.
 */
#include "records/activity_chart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// setModel, sizeHint and paintEvent all build on these numbers, so the reserved height and the
// painted height change together.
constexpr int kBand = 54;     // height of one bird's band
constexpr int kLabels = 190;  // width of the names on the left
constexpr int kTop = 26;      // the legend
constexpr int kBottom = 34;   // the days and hours
const QColor kPeck(40, 90, 200);
const QColor kPlayback(230, 120, 20);
const QColor kLight(255, 248, 205);
const QColor kDark(226, 226, 234);
}  // namespace

ActivityChart::ActivityChart(QWidget* parent) : QWidget(parent) {
  setObjectName("activityChart");
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void ActivityChart::setModel(const tirra::records::ActivityModel& model) {
  model_ = model;
  // An empty model still gets one band, which leaves room for the text that says there are no
  // birds.
  setMinimumHeight(kTop + kBottom + std::max<int>(1, model_.birds.size()) * kBand);
  updateGeometry();
  update();
}

QSize ActivityChart::sizeHint() const {
  return {900, kTop + kBottom + std::max<int>(1, model_.birds.size()) * kBand};
}

void ActivityChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const auto& m = model_;
  const QFontMetrics fm = p.fontMetrics();

  // Legend.
  int x = 8;
  // Each call moves x past its own text, so the order of the calls is the order from left to
  // right.
  auto legend = [&](const QColor& c, const QString& text, bool box = false) {
    p.fillRect(x, 8, 14, 10, c);
    if (box) p.drawRect(x, 8, 14, 10);
    p.drawText(x + 18, 18, text);
    x += 18 + fm.horizontalAdvance(text) + 18;
  };
  legend(kPeck, "pecks per hour (up)");
  legend(kPlayback, "playbacks per hour (down)");
  legend(kLight, "lights on", true);
  legend(kDark, "lights off", true);
  if (m.maxPerHour > 0) p.drawText(x, 18, QString("tallest bar: %1 in an hour").arg(m.maxPerHour));

  const int hours = m.days * 24;
  const QRect plot(kLabels, kTop, std::max(10, width() - kLabels - 8),
                   std::max<int>(1, m.birds.size()) * kBand);
  // Without days only the legend is drawn, and the division by hours below is never reached.
  if (hours <= 0) return;
  const double perHour = double(plot.width()) / hours;
  // Each edge is rounded from the full product, so errors do not add up. At 702 pixels for 168
  // hours an hour is 4.18 wide: hour 5 starts at 20 and hour 6 at 25, and some columns are thus a
  // pixel wider than others.
  auto hourX = [&](int h) { return plot.left() + int(h * perHour); };

  // Light and dark hours, every band alike.
  for (int h = 0; h < hours; ++h)
    p.fillRect(QRect(QPoint(hourX(h), plot.top()), QPoint(hourX(h + 1) - 1, plot.bottom())),
               m.lit(h % 24) ? kLight : kDark);

  if (m.birds.isEmpty()) {
    p.setPen(palette().text().color());
    p.drawText(plot, Qt::AlignCenter, "No birds on the channels and no key-peck rows in these days");
  }
  // The tallest bar gets 54 / 2 - 4 = 23 pixels. Pecks and playbacks share the scale, so their
  // bars compare directly; a maximum of 46 makes two events one pixel.
  const double scale = m.maxPerHour > 0 ? (kBand / 2.0 - 4) / m.maxPerHour : 0;
  for (int b = 0; b < m.birds.size(); ++b) {
    const auto& bird = m.birds[b];
    const int top = plot.top() + b * kBand;
    const int mid = top + kBand / 2;
    p.setPen(palette().text().color());
    // A channel of 0 or less marks a bird that has rows but sits on no channel.
    const QString who = bird.channel > 0 ? QString("%1  %2").arg(bird.channel).arg(bird.bird)
                                         : QString("-  %1 (not on a channel)").arg(bird.bird);
    p.drawText(QRect(6, top + 4, kLabels - 10, kBand / 2), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(who, Qt::ElideRight, kLabels - 10));
    p.drawText(QRect(6, mid, kLabels - 10, kBand / 2 - 4), Qt::AlignLeft | Qt::AlignVCenter,
               QString("%1 pecks, %2 playbacks").arg(bird.totalPecks).arg(bird.totalPlaybacks));
    for (int h = 0; h < hours; ++h) {
      // Hours wider than 3 pixels leave a gap of one between bars; narrower ones use the full
      // width, and at least one pixel.
      const int w = std::max(1, hourX(h + 1) - hourX(h) - (perHour > 3 ? 1 : 0));
      // Rounding up gives even a single peck a visible pixel, while a zero draws nothing.
      if (const int up = int(std::ceil(bird.pecks[h] * scale))) p.fillRect(hourX(h), mid - up, w, up, kPeck);
      if (const int down = int(std::ceil(bird.playbacks[h] * scale))) p.fillRect(hourX(h), mid, w, down, kPlayback);
    }
    p.setPen(QColor(150, 150, 150));
    p.drawLine(plot.left(), mid, plot.right(), mid);
    p.drawLine(0, top + kBand - 1, plot.right(), top + kBand - 1);
  }

  // Days along the bottom, with 6, 12 and 18 o'clock ticks where there is room.
  p.setPen(palette().text().color());
  const int base = plot.top() + std::max<int>(1, m.birds.size()) * kBand;
  for (int d = 0; d < m.days; ++d) {
    const int x0 = hourX(d * 24);
    p.drawLine(x0, plot.top(), x0, base + 6);
    // With 702 pixels, 7 days have 100 each and get the long form; 30 days have 23 each and get
    // day and month only.
    const QString day = m.firstDay.addDays(d).toString(perHour * 24 > 70 ? "ddd d MMM" : "d.M");
    p.drawText(QRect(x0 + 2, base + 4, int(perHour * 24) - 2, 14), Qt::AlignLeft, day);
    // Six hours need more than 18 pixels for the numbers: 7 days on 702 pixels give 25, 14 days
    // give 12 and show no hours.
    if (perHour * 6 > 18)
      for (int h : {6, 12, 18}) {
        p.drawLine(hourX(d * 24 + h), base, hourX(d * 24 + h), base + 3);
        p.drawText(QRect(hourX(d * 24 + h) - 10, base + 18, 20, 14), Qt::AlignCenter, QString::number(h));
      }
  }
}
