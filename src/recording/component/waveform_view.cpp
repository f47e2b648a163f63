#include "recording/component/waveform_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tirra::rec {

namespace {
const QColor kBackground(16, 24, 16);
const QColor kThreshold(230, 60, 60);
const QColor kListening(120, 220, 120);
const QColor kRecording(255, 90, 90);
const QColor kSweep(200, 200, 80);

// The threshold's lines are dashed 4 on, 2 off from where they begin, shifted by the dash
// offset: the pixel `x` columns from the start is on when this holds.
bool dashOn(std::uint64_t x, std::uint64_t offset) { return (x + offset) % 6 < 4; }
}  // namespace

void WaveformDisplay::clear() {
  std::fill(columns_.begin(), columns_.end(), WaveColumn{});
  cursor_ = 0;
  pictureStale_ = true;
}

bool WaveformDisplay::append(const std::vector<WaveColumn>& columns, int displayType, int width) {
  width = std::max(1, width);
  bool kept = true;
  if (columns_.size() != static_cast<std::size_t>(width) || type_ != displayType) {
    columns_.assign(static_cast<std::size_t>(width), WaveColumn{});
    cursor_ = 0;
    type_ = displayType;
    kept = false;
    pictureStale_ = true;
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

const QFont& WaveformDisplay::viewFont(const QFont& base, const QRect& area) const {
  if (fontHeight_ != area.height() || !(baseFont_ == base)) {
    baseFont_ = base;
    fontHeight_ = area.height();
    font_ = base;
    font_.setPixelSize(std::clamp(area.height() / 8, 9, 12));
    line_ = QFontMetrics(font_).height();
    laidOut_.clear();
  }
  return font_;
}

const QStaticText& WaveformDisplay::laidOut(const QString& text) const {
  auto it = laidOut_.find(text);
  if (it == laidOut_.end()) {
    if (laidOut_.size() > 64) laidOut_.clear();  // counters change: keep only recent ones
    QStaticText st(text);
    st.setTextFormat(Qt::PlainText);
    st.prepare(QTransform(), font_);
    it = laidOut_.insert(text, st);
  }
  return *it;
}

std::vector<ViewText> WaveformDisplay::texts(const QFont& base, const QRect& area, const ViewState& v) const {
  std::vector<ViewText> out;
  viewFont(base, area);
  const int line = line_;
  auto advance = [&](const QString& text) { return static_cast<int>(std::ceil(laidOut(text).size().width())); };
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

void WaveformDisplay::drawText(QPainter& p, const ViewText& t) const {
  p.setPen(t.colour);
  if (t.wrap)  // a message: rare, and its box decides the layout
    p.drawText(t.box, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, t.text);
  else
    p.drawStaticText(t.box.topLeft(), laidOut(t.text));
}

namespace {
// Where a column's line runs in an area `height` high (from the top): first and last row.
std::pair<int, int> columnRows(const WaveColumn& c, int height) {
  const double mid = height / 2.0;
  const double half = std::max(1.0, height / 2.0 - 1);
  const int y1 = static_cast<int>(mid - c.hi / 32768.0 * half);
  return {y1, std::max(y1, static_cast<int>(mid - c.lo / 32768.0 * half))};
}
}  // namespace

std::pair<int, int> WaveformDisplay::waveRows(int height) const {
  std::pair<int, int> rows{height, -1};
  for (const WaveColumn& c : columns_) {
    const auto [y1, y2] = columnRows(c, height);
    rows = {std::min(rows.first, y1), std::max(rows.second, y2)};
  }
  return rows;
}

std::pair<int, int> WaveformDisplay::thresholdRows(int height, const ViewState& v) {
  const bool picture = v.recordingDisplay != 0 && (v.displayType == 1 || v.displayType == 2);
  if (!picture || v.thresholdLevel < 0 || v.thresholdLevel >= 32768) return {-1, -1};
  const double half = std::max(1.0, height / 2.0 - 1);
  const int mid = static_cast<int>(height / 2.0);
  const int dy = static_cast<int>(v.thresholdLevel / 32768.0 * half);
  return {mid - dy, mid + dy};
}

// Column i of the ring is pixel column i of the picture: from the largest to the smallest
// sample a vertical line over the background, and the threshold's dashes over that.
void WaveformDisplay::drawColumn(std::size_t i) const {
  const int h = picture_.height();
  const double mid = h / 2.0;
  const auto [y1, y2] = columnRows(columns_[i], h);
  const QRgb wave = (look_.recording ? kRecording : kListening).rgb();
  const QRgb background = kBackground.rgb();
  // The picture is 32-bit pixels, row after row.
  uchar* const bits = picture_.bits();
  const qsizetype row = picture_.bytesPerLine();
  auto pixel = [&](int y) -> QRgb& { return reinterpret_cast<QRgb*>(bits + y * row)[i]; };
  for (int y = 0; y < h; ++y) pixel(y) = y >= y1 && y <= y2 ? wave : background;
  if (look_.thresholdDy < 0) return;
  // Where the column stands on the screen: scrolling shows the ring from its oldest column
  // on, with the dashes moving along (their offset counts the columns appended); the plot
  // shows it in place.
  const std::size_t n = columns_.size();
  const bool on = look_.displayType == 1 ? dashOn((i + n - cursor_) % n, appended_ % 6) : dashOn(i, 0);
  if (!on) return;
  for (const int y : {static_cast<int>(mid) - look_.thresholdDy, static_cast<int>(mid) + look_.thresholdDy})
    if (y >= 0 && y < h) pixel(y) = kThreshold.rgb();
}

// Draws the columns appended since the picture was last brought up to date, or all of
// them when the picture no longer matches the ring or the look.
void WaveformDisplay::updatePicture(const PictureLook& look) const {
  const std::size_t n = columns_.size();
  std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(appended_ - pictured_, n));
  if (pictureStale_ || picture_.width() != static_cast<int>(n) || !(look_ == look)) {
    if (picture_.width() != static_cast<int>(n) || picture_.height() != look.height)
      picture_ = QImage(static_cast<int>(n), look.height, QImage::Format_RGB32);
    pictureStale_ = false;
    look_ = look;
    count = n;
  }
  pictured_ = appended_;
  // The newest `count` columns end just before the cursor.
  for (std::size_t k = 0; k < count; ++k) drawColumn((cursor_ + n - count + k) % n);
}

void WaveformDisplay::paint(QPainter& p, const QRect& area, const ViewState& v, const QRegion& exposed) const {
  const QRegion region = exposed.isEmpty() ? QRegion(area) : exposed.intersected(area);
  const QRect bounds = region.boundingRect();
  const int w = area.width();
  const int h = area.height();
  const double mid = area.top() + h / 2.0;
  const double half = std::max(1.0, h / 2.0 - 1);

  const bool picture = v.recordingDisplay != 0 && (v.displayType == 1 || v.displayType == 2);
  const bool threshold = picture && v.thresholdLevel >= 0 && v.thresholdLevel < 32768;
  const int dy = threshold ? static_cast<int>(v.thresholdLevel / 32768.0 * half) : -1;
  const int n = static_cast<int>(columns_.size());
  const int shown = picture ? std::min(n, w) : 0;  // columns drawn, from the left edge on
  // Where no column is drawn: the background, and the threshold as dashed lines.
  const QRect empty(area.left() + shown, area.top(), w - shown, h);
  if (region.intersects(empty)) {
    for (const QRect& r : region)
      if (r.intersects(empty)) p.fillRect(r.intersected(empty), kBackground);
    if (threshold) {
      QPen dashes(kThreshold, 1, Qt::DashLine);
      // Scrolling: the dashes move with the picture.
      if (v.displayType == 1) dashes.setDashOffset(static_cast<double>(appended_ % 6));
      p.save();
      p.setClipRect(empty, Qt::IntersectClip);
      p.setPen(dashes);
      p.drawLine(area.left(), static_cast<int>(mid) - dy, area.right(), static_cast<int>(mid) - dy);
      p.drawLine(area.left(), static_cast<int>(mid) + dy, area.right(), static_cast<int>(mid) + dy);
      p.restore();
    }
  }
  if (shown > 0) {
    updatePicture({h, v.status.recording, v.displayType, dy});
    // Scrolling shows the ring from its oldest column on: the picture from the cursor to
    // its end, then its start. The plot shows it in place.
    const int start = v.displayType == 1 ? static_cast<int>(cursor_) : 0;
    const int first = std::min(shown, n - start);
    // An image meets the screen as plain rows of pixels only within a rectangular clip:
    // where the exposed parts do not make one rectangle, each is copied with the painter
    // clipped to it alone.
    const bool oneRect = region.rectCount() == 1;
    auto put = [&](const QRect& piece, int sourceX) {
      for (const QRect& r : region) {
        const QRect dst = piece.intersected(r);
        if (dst.isEmpty()) continue;
        if (!oneRect) {
          p.save();
          p.setClipRect(dst, Qt::IntersectClip);
        }
        p.drawImage(dst.topLeft(), picture_, dst.translated(sourceX - piece.left(), -area.top()));
        if (!oneRect) p.restore();
      }
    };
    put(QRect(area.left(), area.top(), first, h), start);
    if (shown > first) put(QRect(area.left() + first, area.top(), shown - first, h), 0);
    if (v.displayType == 2) {  // the sweep's leading edge, under the threshold's dashes
      const int column = static_cast<int>(cursor_ % static_cast<std::size_t>(n));
      const int x = area.left() + column;
      p.setPen(kSweep);
      p.drawLine(x, area.top(), x, area.bottom());
      if (threshold && dashOn(static_cast<std::uint64_t>(column), 0)) {
        p.fillRect(QRect(x, static_cast<int>(mid) - dy, 1, 1), kThreshold);
        p.fillRect(QRect(x, static_cast<int>(mid) + dy, 1, 1), kThreshold);
      }
    }
  }

  const QFont base = p.font();
  p.setFont(viewFont(base, area));
  for (const ViewText& t : texts(base, area, v))
    if (t.box.intersects(bounds)) drawText(p, t);
}

}  // namespace tirra::rec
