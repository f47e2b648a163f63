#include "recording/component/waveform_view.h"

#include <QFontMetrics>
#include <QLine>
#include <QPainter>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace tirra::rec {

namespace {
QFont viewFont(QFont f, const QRect& area) {
  f.setPixelSize(std::clamp(area.height() / 8, 9, 12));
  return f;
}
}  // namespace

void WaveformDisplay::clear() {
  std::fill(columns_.begin(), columns_.end(), WaveColumn{});
  cursor_ = 0;
}

bool WaveformDisplay::append(const std::vector<WaveColumn>& columns, int displayType, int width) {
  width = std::max(1, width);
  bool kept = true;
  if (columns_.size() != static_cast<std::size_t>(width) || type_ != displayType) {
    columns_.assign(static_cast<std::size_t>(width), WaveColumn{});
    cursor_ = 0;
    type_ = displayType;
    kept = false;
  }
  // Both kinds keep one column per pixel in a ring: scrolling draws it from the oldest
  // column, the plot draws it in place and shows where the sweep is.
  for (const WaveColumn& c : columns) {
    columns_[cursor_] = c;
    cursor_ = (cursor_ + 1) % columns_.size();
  }
  appended_ += columns.size();
  return kept;
}

const QStaticText& WaveformDisplay::laidOut(const QFont& font, const QString& text) const {
  const QString key = QString::number(font.pixelSize()) + QLatin1Char('|') + text;
  auto it = laidOut_.find(key);
  if (it == laidOut_.end()) {
    if (laidOut_.size() > 64) laidOut_.clear();  // counters change: keep only recent ones
    QStaticText st(text);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), font);
    it = laidOut_.insert(key, st);
  }
  return *it;
}

std::vector<ViewText> WaveformDisplay::texts(const QFont& base, const QRect& area, const ViewState& v) const {
  std::vector<ViewText> out;
  const QFont font = viewFont(base, area);
  const QFontMetrics fm(font);
  const int line = fm.height();
  auto advance = [&](const QString& text) { return static_cast<int>(std::ceil(laidOut(font, text).size().width())); };
  auto at = [&](int x, int top, const QString& text, const QColor& colour) {
    out.push_back({QRect(x, top, advance(text) + 1, line), text, colour, false});
  };
  at(area.left() + 3, area.top() + 1, v.title, QColor(230, 230, 230));

  QString state;
  QColor stateColour(200, 200, 200);
  if (!v.active) {
    state = QStringLiteral("off");
  } else if (!v.running) {
    state = QStringLiteral("stopped");
  } else if (v.status.inputFailed) {
    state = QStringLiteral("NO INPUT");
    stateColour = QColor(255, 70, 70);
  } else if (v.status.suspended) {
    state = QStringLiteral("paused");
    stateColour = QColor(230, 200, 80);
  } else if (v.status.recording) {
    state = QStringLiteral("REC");
    stateColour = QColor(255, 70, 70);
  } else {
    state = QStringLiteral("listening");
  }
  at(area.right() - advance(state) - 3, area.top() + 1, state, stateColour);

  int top = area.top() + line + 1;
  const double lost = static_cast<double>(v.status.samplesLost) / 44100.0 + v.status.secondsLostToDevice;
  if (lost > 0 || v.status.inputOverflows > 0) {
    // Sound that never reached a file (the worker behind, the device failed or
    // overflowing) is gone; the lab must know.
    QString text = QStringLiteral("sound lost: %1 s").arg(lost, 0, 'f', 1);
    if (v.status.inputOverflows > 0) text += QStringLiteral(", %1 overflows").arg(v.status.inputOverflows);
    at(area.left() + 3, top, text, QColor(255, 170, 60));
    top += line;
  }
  if (v.recordingDisplay == 1 || v.recordingDisplay == 2) {
    const double level = v.status.levelPeak > 0 ? 20.0 * std::log10(v.status.levelPeak / 32768.0) : -96.0;
    at(area.left() + 3, top,
       QStringLiteral("rec %1, %2 kept  peaks %3  %4 dB")
           .arg(v.status.recordingsBegun)
           .arg(v.status.recordingsKept)
           .arg(v.status.peaksInRecording)
           .arg(level, 0, 'f', 0),
       QColor(210, 210, 160));
    top += line;
  }
  if (v.recordingDisplay == 1)
    at(area.left() + 3, top, QStringLiteral("threshold %1  gain %2 dB").arg(v.threshold).arg(v.peakGainDb, 0, 'f', 1),
       QColor(210, 210, 160));
  if (!v.message.isEmpty())
    out.push_back({QRect(area.left() + 3, area.bottom() - 2 * line - 2, area.width() - 6, 2 * line), v.message,
                   QColor(255, 120, 100), true});
  return out;
}

void WaveformDisplay::drawText(QPainter& p, const QFont& font, const ViewText& t) const {
  p.setPen(t.colour);
  if (t.wrap)  // a message: rare, and its box decides the layout
    p.drawText(t.box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, t.text);
  else
    p.drawStaticText(t.box.topLeft(), laidOut(font, t.text));
}

void WaveformDisplay::paint(QPainter& p, const QRect& area, const ViewState& v, const QRegion& exposed) const {
  const QRegion region = exposed.isEmpty() ? QRegion(area) : exposed.intersected(area);
  const QRect bounds = region.boundingRect();
  for (const QRect& r : region) p.fillRect(r, QColor(16, 24, 16));
  const int w = area.width();
  const int h = area.height();
  const double mid = area.top() + h / 2.0;
  const double half = std::max(1.0, h / 2.0 - 1);

  const bool picture = v.recordingDisplay != 0 && (v.displayType == 1 || v.displayType == 2);
  if (picture && !columns_.empty()) {
    // Only the columns inside the exposed parts are drawn.
    QVector<QLine> lines;
    const std::size_t n = columns_.size();
    for (const QRect& r : region) {
      const int x0 = std::max(0, r.left() - area.left());
      const int x1 = std::min(w - 1, r.right() - area.left());
      for (int x = x0; x <= x1 && static_cast<std::size_t>(x) < n; ++x) {
        const std::size_t i = v.displayType == 1 ? (cursor_ + static_cast<std::size_t>(x)) % n : static_cast<std::size_t>(x);
        const WaveColumn& c = columns_[i];
        const int y1 = static_cast<int>(mid - c.hi / 32768.0 * half);
        const int y2 = static_cast<int>(mid - c.lo / 32768.0 * half);
        lines.append(QLine(area.left() + x, y1, area.left() + x, std::max(y1, y2)));
      }
    }
    p.setPen(v.status.recording ? QColor(255, 90, 90) : QColor(120, 220, 120));
    p.drawLines(lines);
    if (v.displayType == 2) {  // the sweep's leading edge
      p.setPen(QColor(200, 200, 80));
      const int x = area.left() + static_cast<int>(cursor_ % std::max<std::size_t>(1, n));
      p.drawLine(x, area.top(), x, area.bottom());
    }
  }
  if (picture && v.thresholdLevel >= 0 && v.thresholdLevel < 32768) {
    QPen dashes(QColor(230, 60, 60), 1, Qt::DashLine);
    // Scrolling: the dashes move with the picture, so that a part drawn later meets the
    // part that moved.
    if (v.displayType == 1) dashes.setDashOffset(static_cast<double>(appended_ % 6));
    p.setPen(dashes);
    const int dy = static_cast<int>(v.thresholdLevel / 32768.0 * half);
    p.drawLine(area.left(), static_cast<int>(mid) - dy, area.right(), static_cast<int>(mid) - dy);
    p.drawLine(area.left(), static_cast<int>(mid) + dy, area.right(), static_cast<int>(mid) + dy);
  }

  const QFont base = p.font();
  p.setFont(viewFont(base, area));
  for (const ViewText& t : texts(base, area, v))
    if (t.box.intersects(bounds)) drawText(p, p.font(), t);
}

}  // namespace tirra::rec
