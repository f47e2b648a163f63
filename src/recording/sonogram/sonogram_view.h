#pragma once
// Sonograms on the screen: the picture of a sonogram, the small view of a channel panel
// (a click opens it larger), and the larger window with time and frequency axes.
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "recording/sonogram/sonogram.h"

class QPainter;

namespace tirra::sono {

// One pixel per frame and bin, low frequencies at the bottom, from floorDb (white) to
// 0 dB (black) through blue and red.
QImage sonogramImage(const Sonogram& g, float floorDb = -90.0f);
// The frequency axis left of a sonogram's plot area r, in kHz, with its title.
void drawFrequencyAxis(QPainter& p, const QRect& r, double sampleRate);

// What a worker hands to a view: the sonogram, its picture and the file it shows.
struct SonogramPicture {
  std::shared_ptr<const Sonogram> sonogram;
  QImage image;
  QString file;   // the recording, as the user knows it
  QString error;  // why there is no picture, when there is none
};

// Reads a WAV file and computes its sonogram and picture (any thread).
SonogramPicture sonogramOfFile(const QString& localFile, const SonogramSettings& settings = {});

// The sonogram with axes: time in seconds along the bottom, frequency in kHz on the left.
class SonogramPlot : public QWidget {
  Q_OBJECT
 public:
  explicit SonogramPlot(QWidget* parent = nullptr);
  void setPicture(const SonogramPicture& p);
  const SonogramPicture& picture() const { return picture_; }
  // The plot area inside the axes.
  QRect plotRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  SonogramPicture picture_;
};

// The larger window a click on a panel's sonogram opens ("sonogramWindow").
class SonogramWindow : public QDialog {
  Q_OBJECT
 public:
  explicit SonogramWindow(QWidget* parent);
  SonogramPlot* plot = nullptr;
};

// A channel panel's sonogram: the picture without axes, filling the view; a message
// while there is none; a click opens the larger window.
class SonogramView : public QWidget {
  Q_OBJECT
 public:
  explicit SonogramView(QWidget* parent = nullptr);
  void setPicture(const SonogramPicture& p);
  void setMessage(const QString& text);
  const SonogramPicture& picture() const { return picture_; }
  QString message() const { return message_; }
  SonogramWindow* largeWindow() const { return large_; }
  QSize sizeHint() const override { return {230, 95}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;

 private:
  SonogramPicture picture_;
  QString message_;
  QPointer<SonogramWindow> large_;
};

}  // namespace tirra::sono
