/*
 * Turns the levels of a sonogram into an image with one pixel per frame and bin, which the widgets
 * stretch to their own size when they paint. sonogramOfFile goes from file to finished picture
 * without touching a widget; a view then takes the result through setPicture, repaints from it and
 * passes it on to the larger window once that exists. The views share one constant sonogram
 * through a shared pointer, so handing a picture on copies no levels.
 */
#include "recording/sonogram/sonogram_view.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "recording/component/wav_files.h"

namespace tirra::sono {

void drawFrequencyAxis(QPainter& p, const QRect& r, double sampleRate) {
  // A tick every kHz step that leaves room for its label.
  const QFontMetrics fm = p.fontMetrics();
  const double nyquist = sampleRate / 2;
  // Doubles until a step is at least 1.6 text heights tall. At 44.1 kHz, with a plot 250 pixels
  // high and text of 15, 1 kHz takes 11 pixels and 2 kHz 23, both under 24, so the ticks come
  // every 4 kHz.
  double step = 1000;
  while (r.height() * step / nyquist < fm.height() * 1.6) step *= 2;
  for (double hz = 0; hz <= nyquist; hz += step) {
    const int y = r.bottom() - int(r.height() * hz / nyquist);
    p.drawLine(r.left() - 4, y, r.left(), y);
    p.drawText(QRect(0, y - 8, r.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(hz / 1000));
  }
  // The title is drawn in a turned coordinate system; without the restore everything the caller
  // draws afterwards with this painter would be turned as well.
  p.save();
  p.translate(12, r.center().y());
  p.rotate(-90);
  p.drawText(QRect(-60, -10, 120, 20), Qt::AlignCenter, "frequency (kHz)");
  p.restore();
}

namespace {

// White through blue and red to black: quiet paper, loud ink.
QRgb colourOf(float level) {
  const float t = std::clamp(level, 0.0f, 1.0f);
  struct Stop {
    float at;
    int r, g, b;
  } stops[] = {{0.0f, 255, 255, 255}, {0.35f, 120, 160, 230}, {0.65f, 200, 40, 60}, {1.0f, 0, 0, 0}};
  // Finds the first stop at or above the level and blends from the one before it. Level 0.5 lies
  // halfway between 0.35 and 0.65, which gives about (160, 100, 145).
  for (int i = 1; i < 4; ++i)
    if (t <= stops[i].at) {
      const float u = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
      auto mix = [u](int a, int b) { return int(a + (b - a) * u); };
      return qRgb(mix(stops[i - 1].r, stops[i].r), mix(stops[i - 1].g, stops[i].g), mix(stops[i - 1].b, stops[i].b));
    }
  return qRgb(0, 0, 0);
}

}  // namespace

QImage sonogramImage(const Sonogram& g, float floorDb) {
  if (g.frames == 0 || g.bins == 0) return {};
  QImage img(g.frames, g.bins, QImage::Format_RGB32);
  for (int b = 0; b < g.bins; ++b) {
    // Image rows count from the top and bins from 0 Hz, so bin 0 goes into the last row.
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(g.bins - 1 - b));
    // floorDb is also the divisor and has to be negative: with -90, a power of -45 dB becomes
    // level 0.5.
    for (int f = 0; f < g.frames; ++f) line[f] = colourOf((g.at(f, b) - floorDb) / -floorDb);
  }
  return img;
}

SonogramPicture sonogramOfFile(const QString& localFile, const SonogramSettings& settings) {
  SonogramPicture p;
  p.file = QDir::toNativeSeparators(localFile);
  const tirra::rec::PlaybackSound sound = tirra::rec::loadPlaybackSound(localFile, 1.0f);
  // A failed read leaves the sonogram null and the image empty, with only the file and the reason
  // filled in.
  if (!sound.error.isEmpty()) {
    p.error = sound.error;
    return p;
  }
  auto g = std::make_shared<Sonogram>(
      computeSonogram(sound.samples.data(), sound.samples.size(), tirra::rec::kSampleRate, settings));
  // A file without samples still gets a sonogram, but with no frames and a null image, which is
  // why the plot tests both.
  p.image = sonogramImage(*g);
  p.sonogram = std::move(g);
  return p;
}

SonogramPlot::SonogramPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("sonogramPlot");
  setMinimumSize(500, 300);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void SonogramPlot::setPicture(const SonogramPicture& p) {
  picture_ = p;
  update();
}

// The margins hold the frequency labels and title on the left and two lines of text, tick labels
// and title, below.
QRect SonogramPlot::plotRect() const { return rect().adjusted(56, 10, -12, -40); }

void SonogramPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = plotRect();
  if (!picture_.sonogram || picture_.image.isNull()) {
    p.drawText(rect(), Qt::AlignCenter, picture_.error.isEmpty() ? "No sonogram" : picture_.error);
    return;
  }
  const Sonogram& g = *picture_.sonogram;
  p.drawImage(r, picture_.image);
  // An outline covers one pixel more than its rectangle's width and height, hence the -1.
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QFontMetrics fm = p.fontMetrics();
  drawFrequencyAxis(p, r, g.sampleRate);
  // Time: ticks at a round step in seconds.
  const double seconds = (double(g.frames - 1) * g.hop + g.fftSize) / g.sampleRate;
  const double steps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 30, 60};
  double tStep = 60;
  // Takes the smallest step whose ticks lie two label widths apart, or 60 s when none does. For 10
  // s on 900 pixels and a label of 35, 0.5 s gives 45 pixels, too few, and 1 s gives 90.
  for (double s : steps)
    if (r.width() * s / seconds >= fm.horizontalAdvance("00.00") * 2) {
      tStep = s;
      break;
    }
  // The small margin keeps the last tick when the summed steps end a rounding error past the end.
  for (double t = 0; t <= seconds + 1e-9; t += tStep) {
    const int x = r.left() + int(r.width() * t / seconds);
    p.drawLine(x, r.bottom(), x, r.bottom() + 4);
    p.drawText(QRect(x - 30, r.bottom() + 5, 60, 16), Qt::AlignCenter, QString::number(t, 'g', 4));
  }
  p.drawText(QRect(r.left(), r.bottom() + 20, r.width(), 18), Qt::AlignCenter, "time (s)");
}

SonogramWindow::SonogramWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("sonogramWindow");
  auto* v = new QVBoxLayout(this);
  plot = new SonogramPlot;
  v->addWidget(plot);
  resize(900, 480);
}

SonogramView::SonogramView(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setCursor(Qt::PointingHandCursor);
  setToolTip("sonogram of the last kept recording; click to see it larger");
  message_ = "no kept recording yet";
}

void SonogramView::setPicture(const SonogramPicture& p) {
  picture_ = p;
  // A picture without an error clears the message that stood over the view.
  message_ = p.error;
  if (large_) {
    large_->plot->setPicture(picture_);
    large_->setWindowTitle(picture_.file);
  }
  update();
}

// Leaves the picture alone: the text is painted over it until the next setPicture.
void SonogramView::setMessage(const QString& text) {
  message_ = text;
  update();
}

void SonogramView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!picture_.image.isNull()) p.drawImage(rect(), picture_.image);
  if (!message_.isEmpty()) p.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, message_);
}

void SonogramView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !picture_.sonogram) return;
  // Made on the first click and used again afterwards, as closing a dialog only hides it by
  // default. The QPointer turns null if the window is deleted, and a new one is then made.
  if (!large_) large_ = new SonogramWindow(window());
  large_->plot->setPicture(picture_);
  large_->setWindowTitle(picture_.file);
  large_->show();
  large_->raise();
}

}  // namespace tirra::sono
