#pragma once
// The picture inside each channel panel: a scrolling waveform (long 16 = 1) or a
// sweeping waveform plot (2) built from decimated columns, the threshold as a line,
// the channel's state, statistics (long 5 = 1 or 2) and the latest message. The columns
// are kept drawn in a picture, so a frame draws only the columns that came since the
// last one, and ten channels redraw cheaply at a steady rate.
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QString>
#include <utility>
#include <vector>

#include "recording/component/channel_runtime.h"

class QPainter;

namespace tirra::rec {

struct ViewState {
  QString title;          // channel letter and bird name
  QString message;        // why nothing records, or the latest failure
  int displayType = 0;    // long 16
  int recordingDisplay = 0;  // long 5: 0 none, 1 statistics and values, 2 statistics, 3 picture only
  double thresholdLevel = -1;  // threshold in sample units (after the peak gain); <0: none
  std::int32_t threshold = 0;
  float peakGainDb = 0;
  bool active = false;
  bool running = false;
  ChannelStatus status;
};

// A line of text on the view and where it stands.
struct ViewText {
  QRect box;
  QString text;
  QColor colour;
  bool wrap = false;  // the message: word-wrapped, aligned to the box's bottom left
};

class WaveformDisplay {
 public:
  // Adds the columns the worker produced since the last frame. Returns false when the
  // picture started again (another width or display type): all of it is new.
  bool append(const std::vector<WaveColumn>& columns, int displayType, int width);
  void clear();
  // Draws what lies in `exposed` (the whole area when empty); the painter clips to it.
  void paint(QPainter& p, const QRect& area, const ViewState& v, const QRegion& exposed = {}) const;
  std::size_t columnCount() const { return columns_.size(); }
  // Scrolling: columns the picture has moved left since it began (the threshold's dashes
  // move with it). Plot: where the sweep is.
  std::uint64_t scrolled() const { return appended_; }
  std::size_t cursor() const { return cursor_; }
  // The rows of an area `height` high where the columns draw the waveform (first, last;
  // last < first when there are none), and those of the threshold's lines (none: -1).
  std::pair<int, int> waveRows(int height) const;
  static std::pair<int, int> thresholdRows(int height, const ViewState& v);

  // The texts of the view, in the font the view paints with.
  std::vector<ViewText> texts(const QFont& font, const QRect& area, const ViewState& v) const;

 private:
  void drawText(QPainter& p, const ViewText& t) const;
  const QFont& viewFont(const QFont& base, const QRect& area) const;
  const QStaticText& laidOut(const QString& text) const;
  // How the picture is drawn: a picture drawn otherwise is drawn again whole.
  struct PictureLook {
    int height = 0;
    bool recording = false;  // the waveform's colour
    int displayType = 0;     // where the threshold's dashes fall
    int thresholdDy = -1;    // the threshold's lines this far above and below the middle; -1 none
    bool operator==(const PictureLook& o) const {
      return height == o.height && recording == o.recording && displayType == o.displayType &&
             thresholdDy == o.thresholdDy;
    }
  };
  void updatePicture(const PictureLook& look) const;
  void drawColumn(std::size_t i) const;

  std::vector<WaveColumn> columns_;  // one per pixel column
  std::size_t cursor_ = 0;           // scrolling: oldest column; plot: next column to draw
  int type_ = 0;
  std::uint64_t appended_ = 0;
  // The view's font (the widget's, sized to the view's height) and its line height: made
  // again only when either changes.
  mutable QFont baseFont_;
  mutable int fontHeight_ = -1;
  mutable QFont font_;
  mutable int line_ = 0;
  // Laid-out texts in that font: a frame measures and draws the same few strings, and
  // laying them out again each time is most of a frame's work.
  mutable QHash<QString, QStaticText> laidOut_;
  // The columns as drawn, one pixel column per column of the ring (the background, the
  // waveform in its colour, the threshold's dashes), so that a frame draws only the new
  // ones and puts this on the view. Up to date with `pictured_` columns appended; drawn
  // again whole when the columns started again or the look changed.
  mutable QImage picture_;
  mutable PictureLook look_;
  mutable std::uint64_t pictured_ = 0;
  mutable bool pictureStale_ = true;
};

}  // namespace tirra::rec
