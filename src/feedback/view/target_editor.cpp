/*
 * Lets the user drag slices out of a recording's sonogram, gather them as examples and marks, and
 * find a threshold by scoring the template built from them. The plot holds the recording and the
 * selection and signals changes; the dialog owns the examples and marks and redraws its lists,
 * lines and buttons from them. Reading and scoring run on the dialog's thread pool and post their
 * results back to its thread. Each task carries a serial number, and a result whose number is no
 * longer current is not shown. A changed example rebuilds the template, and a changed example or
 * mark discards the evidence, so a score always belongs to the target on display.
 */
#include "feedback/view/target_editor.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "recording/component/wav_files.h"
#include "recording/sonogram/sonogram.h"
#include "recording/sonogram/sonogram_view.h"

namespace tirra::feedback {

namespace {

// The editor's sonogram: a short frame for fine timing (5.8 ms at 44.1 kHz), a column
// every 1.45 ms; a syllable of 5 ms still spans a few columns.
constexpr int kFftSize = 256;
constexpr int kHop = 64;

QString shortName(const QString& file) { return QFileInfo(file).fileName(); }
QString shortName(const std::string& file) { return shortName(QString::fromStdString(file)); }

QString ms(double v) { return QString::number(v, 'f', 1); }

// Rounds to the nearest sample, so a time computed from a sample index leads back to that index:
// 10 ms at 44100 Hz is sample 441. Negative times become 0 before the cast to unsigned. There is
// no upper limit here; callers cap the result at the recording's length.
std::uint64_t sampleOfMs(double msFromStart, double rate) {
  return std::uint64_t(std::llround(std::max(0.0, msFromStart) * rate / 1000.0));
}

}  // namespace

// Runs on a pool thread, so it touches no widget and reports failure in the result's error. On
// failure samples stays null, which is what the plot and the dialog test to know that nothing can
// be selected. The file name is set first so that a failure can still be named.
RecordingSonogram readRecordingSonogram(const QString& localFile) {
  RecordingSonogram r;
  r.file = localFile;
  tirra::rec::PlaybackSound sound = tirra::rec::loadPlaybackSound(localFile, 1.0f);
  if (!sound.error.isEmpty()) {
    r.error = sound.error;
    return r;
  }
  if (sound.samples.empty()) {
    r.error = "the recording holds no sound";
    return r;
  }
  // The samples are taken to be at kSampleRate here, when the template is built and when
  // recordings are scored, so a time in ms means the same place in all three.
  const tirra::sono::Sonogram g = tirra::sono::computeSonogram(sound.samples.data(), sound.samples.size(),
                                                               tirra::rec::kSampleRate, {kFftSize, kHop});
  r.sampleRate = g.sampleRate;
  r.fftSize = g.fftSize;
  r.hop = g.hop;
  r.image = tirra::sono::sonogramImage(g);
  // The samples move out last because the sonogram is computed from them. Copies of the result
  // then share one read-only buffer on their way to the dialog and the plot.
  r.samples = std::make_shared<const std::vector<float>>(std::move(sound.samples));
  return r;
}

// ---------------------------------------------------------------------------------------

TargetSonogramPlot::TargetSonogramPlot(QWidget* parent) : QWidget(parent) {
  setObjectName("targetSonogram");
  setMinimumSize(520, 260);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setCursor(Qt::IBeamCursor);
  setToolTip("drag over a syllable to select it");
  message_ = "choose a recording";
}

// The new recording is stored before any signal goes out, because the dialog's slots read it back
// from the plot. The old selection must go: its sample indices would point into the new recording.
// The example and mark lines are left as they were, so the caller has to follow up with setLines.
void TargetSonogramPlot::setRecording(const RecordingSonogram& r) {
  rec_ = r;
  message_ = r.error;
  viewStartMs_ = 0;
  dragging_ = false;
  clearSelection();
  emit viewChanged();
  update();
}

// Dropping the recording leaves samples null, so the mouse handlers do nothing and the text is
// painted in place of the sonogram. A drag under way ends here too.
void TargetSonogramPlot::setMessage(const QString& text) {
  rec_ = {};
  message_ = text;
  dragging_ = false;
  clearSelection();
  emit viewChanged();
  update();
}

// Zero stands for fitting the whole recording into the width. The start is set again because a
// wider span may no longer fit behind the old one.
void TargetSonogramPlot::setMsPerPixel(double msPerPixel) {
  msPerPixel_ = std::max(0.0, msPerPixel);
  setViewStartMs(viewStartMs_);
  update();
}

// The fitted scale follows the widget's width: 2000 ms over 500 pixels gives 4 ms per pixel.
// Without a recording it is 1, never 0, since xAtMs divides by it.
double TargetSonogramPlot::msPerPixel() const {
  if (msPerPixel_ > 0) return msPerPixel_;
  const double d = rec_.durationMs();
  return d > 0 ? d / std::max(1, plotRect().width()) : 1;
}

double TargetSonogramPlot::visibleMs() const { return plotRect().width() * msPerPixel(); }

// Keeps the view inside the recording: with 10000 ms of sound and 600 ms visible the start goes no
// further than 9400. A recording shorter than the view starts at 0. The signal goes out even when
// the start did not move, since the visible span may have changed.
void TargetSonogramPlot::setViewStartMs(double msFromStart) {
  const double last = std::max(0.0, rec_.durationMs() - visibleMs());
  viewStartMs_ = std::clamp(msFromStart, 0.0, last);
  emit viewChanged();
  update();
}

// The margins hold the axes. The 36 pixels below take the ticks, their labels and the axis title,
// which paintEvent places at fixed offsets from the bottom edge.
QRect TargetSonogramPlot::plotRect() const { return rect().adjusted(56, 10, -12, -36); }

double TargetSonogramPlot::msAtX(double x) const { return viewStartMs_ + (x - plotRect().left()) * msPerPixel(); }

double TargetSonogramPlot::xAtMs(double msFromStart) const {
  return plotRect().left() + (msFromStart - viewStartMs_) / msPerPixel();
}

// The selection is kept in samples, so examples are cut exactly; ms are derived from it on
// request. The rate is 0 while no recording is shown, hence the test before dividing.
double TargetSonogramPlot::selectionStartMs() const {
  return rec_.sampleRate > 0 ? 1000.0 * double(selBegin_) / rec_.sampleRate : 0;
}

double TargetSonogramPlot::selectionLengthMs() const {
  return rec_.sampleRate > 0 ? 1000.0 * double(selEnd_ - selBegin_) / rec_.sampleRate : 0;
}

void TargetSonogramPlot::clearSelection() {
  selBegin_ = selEnd_ = anchor_ = 0;
  emit selectionChanged();
  update();
}

void TargetSonogramPlot::setLines(const std::vector<double>& exampleEndsMs, const std::vector<double>& marksMs) {
  exampleEnds_ = exampleEndsMs;
  marks_ = marksMs;
  update();
}

// Needs a recording, which the mouse handlers check first. A pointer outside the plot counts as
// its nearest edge, so dragging past the side selects up to the edge of the view. The cap at the
// sample count matters when the view is wider than the recording.
std::uint64_t TargetSonogramPlot::sampleAtX(double x) const {
  const QRect r = plotRect();
  const double clamped = std::clamp(x, double(r.left()), double(r.left() + r.width()));
  return std::min<std::uint64_t>(sampleOfMs(msAtX(clamped), rec_.sampleRate), rec_.samples->size());
}

// The anchor stays where the button went down and the selection is ordered around it, so dragging
// left works too: anchor 1000 and pointer 600 give 600 to 1000.
void TargetSonogramPlot::dragTo(double x) {
  const std::uint64_t s = sampleAtX(x);
  selBegin_ = std::min(anchor_, s);
  selEnd_ = std::max(anchor_, s);
  emit selectionChanged();
  update();
}

// Dragging to the press position at once empties the old selection, since both ends then fall on
// the anchor.
void TargetSonogramPlot::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !rec_.samples) return;
  dragging_ = true;
  anchor_ = sampleAtX(e->position().x());
  dragTo(e->position().x());
}

void TargetSonogramPlot::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ && rec_.samples) dragTo(e->position().x());
}

void TargetSonogramPlot::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !dragging_ || !rec_.samples) return;
  dragTo(e->position().x());
  dragging_ = false;
}

// One notch is 120 units of angle and moves the view by an eighth of what is visible, so the step
// shrinks as the user zooms in. Turning the wheel up goes towards the start.
void TargetSonogramPlot::wheelEvent(QWheelEvent* e) {
  const double notches = e->angleDelta().y() / 120.0;
  if (notches == 0 || !rec_.samples) return;
  setViewStartMs(viewStartMs_ - notches * visibleMs() / 8);
  e->accept();
}

// A new width changes how many ms are visible, so the start is clamped again and the scroll bar
// told.
void TargetSonogramPlot::resizeEvent(QResizeEvent*) { setViewStartMs(viewStartMs_); }

void TargetSonogramPlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = plotRect();
  if (!rec_.samples || rec_.image.isNull()) {
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, message_);
    return;
  }
  // The image's column c is the frame centred on sample c * hop + fftSize / 2 and stands
  // for the hop around it.
  const double rate = rec_.sampleRate;
  auto columnAt = [&](double t) { return (t * rate / 1000.0 - rec_.fftSize / 2.0) / rec_.hop + 0.5; };
  auto msAtColumn = [&](double c) { return ((c - 0.5) * rec_.hop + rec_.fftSize / 2.0) * 1000.0 / rate; };
  const double columns = rec_.image.width();
  // Clamping keeps the source inside the image. With a frame of 256 and a hop of 64, column 0
  // covers samples 96 to 160, so a view from 0 gives column -1.5, which becomes 0. The target
  // edges are then computed back from the clamped columns, leaving the first 96 samples blank
  // instead of stretching the image over them.
  const double c0 = std::clamp(columnAt(viewStartMs_), 0.0, columns);
  const double c1 = std::clamp(columnAt(viewStartMs_ + visibleMs()), 0.0, columns);
  if (c1 > c0) {
    const double x0 = std::max<double>(r.left(), xAtMs(msAtColumn(c0)));
    const double x1 = std::min<double>(r.left() + r.width(), xAtMs(msAtColumn(c1)));
    p.drawImage(QRectF(x0, r.top(), x1 - x0, r.height()), rec_.image,
                QRectF(c0, 0, c1 - c0, rec_.image.height()));
  }
  // Lines are drawn for all examples and marks, also those outside the view, and the clip cuts
  // them off. It must be lifted before the axes, which lie outside the plot.
  p.save();
  p.setClipRect(r);
  if (hasSelection()) {
    const double x0 = xAtMs(selectionStartMs());
    const double x1 = xAtMs(selectionStartMs() + selectionLengthMs());
    // At least a pixel wide, so that a very short selection still shows when zoomed out.
    p.fillRect(QRectF(x0, r.top(), std::max(1.0, x1 - x0), r.height()), QColor(255, 210, 0, 90));
    p.setPen(QPen(QColor(200, 150, 0), 1));
    p.drawLine(QPointF(x0, r.top()), QPointF(x0, r.bottom()));
    p.drawLine(QPointF(x1, r.top()), QPointF(x1, r.bottom()));
  }
  p.setPen(QPen(QColor(0, 150, 60), 2));
  for (double t : exampleEnds_) p.drawLine(QPointF(xAtMs(t), r.top()), QPointF(xAtMs(t), r.bottom()));
  p.setPen(QPen(QColor(230, 110, 0), 2, Qt::DashLine));
  for (double t : marks_) p.drawLine(QPointF(xAtMs(t), r.top()), QPointF(xAtMs(t), r.bottom()));
  p.restore();
  p.setPen(palette().color(QPalette::WindowText));
  p.drawRect(r.adjusted(0, 0, -1, -1));

  const QFontMetrics fm = p.fontMetrics();
  tirra::sono::drawFrequencyAxis(p, r, rate);
  // Time in ms from the recording's start, at a round step that leaves room for labels.
  const double label = fm.horizontalAdvance("000000") * 1.5;
  double tStep = 1;
  for (double m = 1;; m *= 10) {
    if (label * msPerPixel() <= m) { tStep = m; break; }
    if (label * msPerPixel() <= 2 * m) { tStep = 2 * m; break; }
    if (label * msPerPixel() <= 5 * m) { tStep = 5 * m; break; }
  }
  // Starts at the first multiple of the step inside the view: from 130 ms with a step of 100 that
  // is 200. The small surplus keeps a tick on the right edge from being lost to rounding.
  for (double t = std::ceil(viewStartMs_ / tStep) * tStep; t <= viewStartMs_ + visibleMs() + 1e-9; t += tStep) {
    const int x = int(std::lround(xAtMs(t)));
    p.drawLine(x, r.bottom(), x, r.bottom() + 4);
    p.drawText(QRect(x - 40, r.bottom() + 5, 80, 14), Qt::AlignCenter, QString::number(t, 'f', 0));
  }
  p.drawText(QRect(r.left(), r.bottom() + 19, r.width(), 16), Qt::AlignCenter, "time (ms)");
}

// ---------------------------------------------------------------------------------------

EvidenceStrip::EvidenceStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("targetEvidence");
  setMinimumSize(240, 56);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  setToolTip("scores 0 to 1: hits at the marks above (green), best scores elsewhere below (grey), the threshold in red");
}

void EvidenceStrip::setEvidence(const std::optional<ThresholdEvidence>& e) {
  evidence_ = e;
  update();
}

void EvidenceStrip::setThreshold(double t) {
  threshold_ = t;
  update();
}

void EvidenceStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect().adjusted(8, 4, -8, -16);
  const int mid = r.top() + r.height() / 2;
  // Scores outside 0 to 1 are drawn at the nearer end, so no line leaves the strip.
  auto xOf = [&](double score) { return r.left() + int(std::lround(std::clamp(score, 0.0, 1.0) * r.width())); };
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(r.left(), mid, r.right(), mid);
  p.setPen(palette().color(QPalette::WindowText));
  for (int i = 0; i <= 10; ++i) {
    const int x = xOf(i / 10.0);
    p.drawLine(x, r.bottom(), x, r.bottom() + 3);
    if (i % 5 == 0) p.drawText(QRect(x - 15, r.bottom() + 3, 30, 12), Qt::AlignCenter, QString::number(i / 10.0));
  }
  if (evidence_) {
    p.setPen(QPen(QColor(110, 110, 110), 1));
    for (float s : evidence_->elsewhere) p.drawLine(xOf(s), mid + 2, xOf(s), r.bottom());
    p.setPen(QPen(QColor(0, 150, 60), 2));
    for (float s : evidence_->hits) p.drawLine(xOf(s), r.top(), xOf(s), mid - 2);
  }
  // Drawn last and over the full height, so the threshold stays visible on top of both groups of
  // scores.
  p.setPen(QPen(QColor(210, 30, 30), 2));
  p.drawLine(xOf(threshold_), r.top(), xOf(threshold_), r.bottom());
}

// ---------------------------------------------------------------------------------------

TargetEditor::TargetEditor(int channel, const QStringList& recordings, std::vector<TargetExample> examples,
                           const DetectorSettings& settings, double threshold, QWidget* parent)
    : QDialog(parent), channel_(channel), settings_(settings), examples_(std::move(examples)) {
  setObjectName("targetEditor");
  setWindowTitle(QString("Target syllable of channel %1").arg(channel));
  // With two threads a recording can be read for display while a score is running.
  pool_.setMaxThreadCount(2);

  recordings_ = new QListWidget;
  recordings_->setObjectName("targetRecordings");
  recordings_->setToolTip("the channel's kept recordings, newest first");
  // At most the first 50 recordings are offered. An item shows the bare file name and carries the
  // full path as data, which is what chooseRecording reads.
  for (const QString& f : recordings.mid(0, 50)) {
    auto* item = new QListWidgetItem(shortName(f), recordings_);
    item->setData(Qt::UserRole, f);
    item->setToolTip(f);
  }
  plot_ = new TargetSonogramPlot;
  zoom_ = new QComboBox;
  zoom_->setObjectName("targetZoom");
  // The item data is the scale handed to the plot; 0 for the last entry makes it fit the whole
  // recording. Index 2 selects 1 ms per pixel.
  for (double m : {0.25, 0.5, 1.0, 2.0, 5.0}) zoom_->addItem(QString("%1 ms per pixel").arg(m), m);
  zoom_->addItem("whole recording", 0.0);
  zoom_->setCurrentIndex(2);
  scroll_ = new QScrollBar(Qt::Horizontal);
  scroll_->setObjectName("targetScroll");
  selection_ = new QLabel;
  selection_->setObjectName("targetSelection");
  add_ = new QPushButton("Add example");
  add_->setObjectName("targetAdd");
  add_->setToolTip("the selected slice becomes an example of the target");
  mark_ = new QPushButton("Mark");
  mark_->setObjectName("targetMark");
  mark_->setToolTip("the selection's end is where another rendition of the target ends (for scoring)");

  exampleList_ = new QListWidget;
  exampleList_->setObjectName("targetExamples");
  remove_ = new QPushButton("Remove");
  remove_->setObjectName("targetRemove");
  markList_ = new QListWidget;
  markList_->setObjectName("targetMarks");
  removeMark_ = new QPushButton("Remove mark");
  removeMark_->setObjectName("targetRemoveMark");
  picture_ = new QLabel;
  picture_->setObjectName("targetPicture");
  picture_->setMinimumSize(120, 100);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setToolTip("the template: its frames across, its frequencies up");
  templateInfo_ = new QLabel;
  templateInfo_->setObjectName("targetTemplateInfo");
  templateInfo_->setWordWrap(true);

  score_ = new QPushButton("Score recordings");
  score_->setObjectName("targetScore");
  score_->setToolTip("score the template on the recordings that hold an example or a mark");
  evidenceStrip_ = new EvidenceStrip;
  evidenceText_ = new QLabel("Not scored yet");
  evidenceText_->setObjectName("targetEvidenceText");
  evidenceText_->setWordWrap(true);
  threshold_ = new QDoubleSpinBox;
  threshold_->setObjectName("targetThreshold");
  threshold_->setRange(kLowestThreshold, kHighestThreshold);
  threshold_->setDecimals(2);
  threshold_->setSingleStep(0.01);
  threshold_->setValue(thresholdInRange(threshold));
  // The strip takes the box's own value, already limited and rounded to two decimals. It is set by
  // hand because the box is not connected to it yet.
  evidenceStrip_->setThreshold(threshold_->value());

  message_ = new QLabel;
  message_->setObjectName("targetMessage");
  message_->setWordWrap(true);
  message_->setStyleSheet("color: #b00000");
  use_ = new QPushButton("Use this target");
  use_->setObjectName("targetUse");
  cancel_ = new QPushButton("Cancel");
  cancel_->setObjectName("targetCancel");

  // Layout: the recordings beside the sonogram; under them the examples, the template and
  // the evidence; the message and the buttons at the bottom.
  auto* plotBox = new QWidget;
  auto* pv = new QVBoxLayout(plotBox);
  pv->setContentsMargins(0, 0, 0, 0);
  pv->addWidget(plot_, 1);
  auto* viewRow = new QHBoxLayout;
  viewRow->addWidget(zoom_);
  viewRow->addWidget(scroll_, 1);
  pv->addLayout(viewRow);
  auto* selRow = new QHBoxLayout;
  selRow->addWidget(selection_, 1);
  selRow->addWidget(add_);
  selRow->addWidget(mark_);
  pv->addLayout(selRow);
  auto* split = new QSplitter;
  split->addWidget(recordings_);
  split->addWidget(plotBox);
  split->setStretchFactor(1, 1);
  split->setSizes({280, 700});

  auto* exampleBox = new QGroupBox("Examples");
  auto* eg = new QGridLayout(exampleBox);
  eg->addWidget(exampleList_, 0, 0);
  eg->addWidget(remove_, 1, 0, Qt::AlignLeft);
  eg->addWidget(markList_, 0, 1);
  eg->addWidget(removeMark_, 1, 1, Qt::AlignLeft);
  auto* templateBox = new QGroupBox("Template");
  auto* tv = new QVBoxLayout(templateBox);
  tv->addWidget(picture_, 1);
  tv->addWidget(templateInfo_);
  auto* evidenceBox = new QGroupBox("Threshold");
  auto* ev = new QVBoxLayout(evidenceBox);
  auto* scoreRow = new QHBoxLayout;
  scoreRow->addWidget(score_);
  scoreRow->addStretch(1);
  scoreRow->addWidget(new QLabel("threshold"));
  scoreRow->addWidget(threshold_);
  ev->addLayout(scoreRow);
  ev->addWidget(evidenceStrip_);
  ev->addWidget(evidenceText_);
  auto* lower = new QHBoxLayout;
  lower->addWidget(exampleBox, 2);
  lower->addWidget(templateBox, 1);
  lower->addWidget(evidenceBox, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(message_, 1);
  buttons->addWidget(use_);
  buttons->addWidget(cancel_);
  auto* v = new QVBoxLayout(this);
  v->addWidget(split, 3);
  v->addLayout(lower, 2);
  v->addLayout(buttons);
  resize(1080, 720);

  connect(recordings_, &QListWidget::currentRowChanged, this, &TargetEditor::chooseRecording);
  connect(plot_, &TargetSonogramPlot::selectionChanged, this, &TargetEditor::selectionChanged);
  connect(plot_, &TargetSonogramPlot::viewChanged, this, &TargetEditor::viewChanged);
  connect(zoom_, &QComboBox::currentIndexChanged, this, &TargetEditor::zoomChanged);
  // The bar also changes when viewChanged adjusts it. Passing that back would replace the plot's
  // exact start with the bar's whole ms.
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!syncingScroll_) plot_->setViewStartMs(v);
  });
  connect(add_, &QPushButton::clicked, this, &TargetEditor::addExample);
  connect(mark_, &QPushButton::clicked, this, &TargetEditor::addMark);
  connect(remove_, &QPushButton::clicked, this, &TargetEditor::removeExample);
  connect(removeMark_, &QPushButton::clicked, this, &TargetEditor::removeMark);
  connect(exampleList_, &QListWidget::currentRowChanged, this, &TargetEditor::updateButtons);
  connect(markList_, &QListWidget::currentRowChanged, this, &TargetEditor::updateButtons);
  connect(score_, &QPushButton::clicked, this, &TargetEditor::score);
  connect(threshold_, &QDoubleSpinBox::valueChanged, evidenceStrip_, &EvidenceStrip::setThreshold);
  connect(use_, &QPushButton::clicked, this, &TargetEditor::useTarget);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  zoomChanged();
  selectionChanged();
  examplesChanged(true);
}

TargetEditor::~TargetEditor() {
  // The tasks answer this dialog: none may outlive it.
  pool_.clear();
  // clear() only drops tasks that have not begun; a running one still uses the dialog to post its
  // result and must finish. Results posted by then are discarded by Qt together with the dialog.
  pool_.waitForDone();
}

double TargetEditor::threshold() const { return threshold_->value(); }

void TargetEditor::setMessage(const QString& text) { message_->setText(text); }

// The plot is emptied at once, so nothing can be selected from the previous recording while the
// new one is read. An earlier read is not stopped: raising the serial number is enough for
// showRecording to ignore it. The task works on copies of the path and the number.
void TargetEditor::chooseRecording(int row) {
  if (row < 0) return;
  const QString file = recordings_->item(row)->data(Qt::UserRole).toString();
  const std::uint64_t serial = ++readSerial_;
  reading_ = true;
  plot_->setMessage(QString("reading %1 ...").arg(shortName(file)));
  updateButtons();
  pool_.start([this, serial, file] {
    const RecordingSonogram r = readRecordingSonogram(file);
    QMetaObject::invokeMethod(this, [this, serial, r] { showRecording(serial, r); }, Qt::QueuedConnection);
  });
}

// Runs on the dialog's thread, through the queued call. The lines are refreshed last because
// refreshLines picks them by the file the plot now holds.
void TargetEditor::showRecording(std::uint64_t serial, const RecordingSonogram& r) {
  if (serial != readSerial_) return;  // another recording was chosen since
  reading_ = false;
  if (!r.error.isEmpty()) {
    plot_->setMessage(QString("%1 cannot be shown: %2").arg(shortName(r.file), r.error));
    setMessage(QString("Could not read %1: %2").arg(r.file, r.error));
  } else {
    plot_->setRecording(r);
    setMessage({});
  }
  refreshLines();
  updateButtons();
}

// Follows every step of a drag. A slice of unsuitable length shows the reason in place of its
// position; it cannot become an example but can still be marked.
void TargetEditor::selectionChanged() {
  if (!plot_->recording().samples)
    selection_->setText("Choose a recording, then drag over the syllable");
  else if (!plot_->hasSelection())
    selection_->setText("Drag over the syllable on the sonogram");
  else {
    const std::string problem = sliceProblem(plot_->selectionLengthMs());
    selection_->setText(problem.empty() ? QString("From %1 ms, %2 ms long")
                                              .arg(ms(plot_->selectionStartMs()), ms(plot_->selectionLengthMs()))
                                        : QString::fromStdString(problem));
  }
  updateButtons();
}

// The conditions repeat those of the button, so the slot holds them by itself. The end is
// exclusive: samples 44100 to 44541 at 44100 Hz give 1000 to 1010 ms and 441 samples. The samples
// are copied into the example, so the template can be built without reading the file again.
void TargetEditor::addExample() {
  const RecordingSonogram& r = plot_->recording();
  if (!r.samples || !plot_->hasSelection() || !sliceProblem(plot_->selectionLengthMs()).empty()) return;
  TargetExample e;
  e.file = r.file.toStdString();
  e.startMs = 1000.0 * double(plot_->selectionBegin()) / r.sampleRate;
  e.endMs = 1000.0 * double(plot_->selectionEnd()) / r.sampleRate;
  e.samples.assign(r.samples->begin() + std::ptrdiff_t(plot_->selectionBegin()),
                   r.samples->begin() + std::ptrdiff_t(plot_->selectionEnd()));
  examples_.push_back(std::move(e));
  examplesChanged(true);
  // Only now does the row exist, since examplesChanged empties and refills the list.
  exampleList_->setCurrentRow(int(examples_.size()) - 1);
}

void TargetEditor::removeExample() {
  const int row = exampleList_->currentRow();
  if (row < 0 || row >= int(examples_.size())) return;
  // Rows and examples share their indices because the list is refilled in the vector's order.
  // Later examples move up and are renumbered.
  examples_.erase(examples_.begin() + row);
  examplesChanged(true);
}

// Only the selection's end is kept, so its length does not matter. Marks do not enter the
// template, hence no rebuild.
void TargetEditor::addMark() {
  const RecordingSonogram& r = plot_->recording();
  if (!r.samples || !plot_->hasSelection()) return;
  marks_.push_back({r.file.toStdString(), 1000.0 * double(plot_->selectionEnd()) / r.sampleRate});
  examplesChanged(false);
  markList_->setCurrentRow(int(marks_.size()) - 1);
}

void TargetEditor::removeMark() {
  const int row = markList_->currentRow();
  if (row < 0 || row >= int(marks_.size())) return;
  marks_.erase(marks_.begin() + row);
  examplesChanged(false);
}

// Has to follow every change to the examples or marks; it brings the lists, template, evidence,
// lines and buttons back in step. Pass true when the examples changed, false for marks alone,
// which spares rebuilding the template.
void TargetEditor::examplesChanged(bool rebuildTemplate) {
  ++targetSerial_;  // a score under way is of the target as it was
  exampleList_->clear();
  for (std::size_t i = 0; i < examples_.size(); ++i) {
    const TargetExample& e = examples_[i];
    exampleList_->addItem(QString("%1: %2-%3 ms (%4 ms) in %5")
                              .arg(i + 1)
                              .arg(ms(e.startMs), ms(e.endMs), ms(e.endMs - e.startMs), shortName(e.file)));
    exampleList_->item(int(i))->setToolTip(QString::fromStdString(e.file));
  }
  markList_->clear();
  for (const TargetMark& m : marks_) {
    markList_->addItem(QString("ends at %1 ms in %2").arg(ms(m.ms), shortName(m.file)));
    markList_->item(markList_->count() - 1)->setToolTip(QString::fromStdString(m.file));
  }
  if (rebuildTemplate) {
    // Cleared before the attempt, so a failed build leaves no template and both scoring and using
    // the target stay disabled until the examples change again.
    template_.reset();
    picture_->clear();
    setMessage({});
    if (examples_.empty()) {
      templateInfo_->setText("No examples yet: drag over the syllable and add it");
    } else {
      std::vector<ExampleSlice> slices;
      for (const TargetExample& e : examples_) slices.push_back({e.samples});
      try {
        template_ = buildTemplate(slices, tirra::rec::kSampleRate, settings_);
      } catch (const std::exception& e) {
        setMessage(QString("The template cannot be made: %1").arg(e.what()));
        templateInfo_->setText("No template");
      }
    }
    if (template_) {
      // Its log spectra as a sonogram, the loudest value at the top of the scale and
      // floorDb under it at the bottom.
      const SyllableTemplate& t = *template_;
      tirra::sono::Sonogram g;
      g.frames = t.frames;
      g.bins = t.bins;
      g.db = t.logSpectra;
      const float top = g.db.empty() ? 0.0f : *std::max_element(g.db.begin(), g.db.end());
      for (float& v : g.db) v -= top;
      // The range is kept at 1 dB or more, so the scale is never empty or reversed.
      const QImage img = tirra::sono::sonogramImage(g, -float(std::max(1.0, t.floorDb)));
      // Aims at a picture about 160 pixels wide: 30 frames are drawn 5 pixels each, 10 frames stop
      // at 8 and 100 frames still get 2.
      const int scale = std::clamp(160 / std::max(1, t.frames), 2, 8);
      picture_->setPixmap(QPixmap::fromImage(img.scaled(img.width() * scale, img.height() * 2)));
      templateInfo_->setText(QString("%1 ms long, %2 frames, from %3 example%4")
                                 .arg(ms(t.durationMs()))
                                 .arg(t.frames)
                                 .arg(examples_.size())
                                 .arg(examples_.size() == 1 ? "" : "s"));
    }
  }
  // Tested before the reset below, so the request to score again appears only if there was a
  // result to lose.
  if (evidence_) evidenceText_->setText("The examples or marks changed: score again");
  evidence_.reset();
  evidenceStrip_->setEvidence(std::nullopt);
  refreshLines();
  updateButtons();
}

// Needed after a change of recording as well as of examples or marks, since the plot keeps
// whatever lines it was last given. Files are matched by their full path.
void TargetEditor::refreshLines() {
  const std::string file = plot_->recording().file.toStdString();
  std::vector<double> ends, marks;
  for (const TargetExample& e : examples_)
    if (e.file == file) ends.push_back(e.endMs);
  for (const TargetMark& m : marks_)
    if (m.file == file) marks.push_back(m.ms);
  plot_->setLines(ends, marks);
}

// Only one score runs at a time. The task gets copies of the groups, the template and the
// settings, so the user may go on editing; showEvidence then sees from the serial number whether
// the result still fits.
void TargetEditor::score() {
  if (!template_ || scoring_) return;
  const std::vector<RecordingMarks> groups = marksByRecording(examples_, marks_, settings_.markToleranceMs);
  const std::uint64_t serial = targetSerial_;
  scoring_ = true;
  evidenceText_->setText(QString("Scoring %1 recording%2 ...").arg(groups.size()).arg(groups.size() == 1 ? "" : "s"));
  updateButtons();
  pool_.start([this, serial, groups, t = *template_, settings = settings_] {
    std::vector<MarkedRecording> recordings;
    QStringList problems;
    for (const RecordingMarks& g : groups) {
      const QString file = QString::fromStdString(g.file);
      tirra::rec::PlaybackSound sound = tirra::rec::loadPlaybackSound(file, 1.0f);
      if (!sound.error.isEmpty()) {
        // An unreadable recording is reported and skipped, and the others are still scored.
        problems << QString("%1 left out: %2").arg(file, sound.error);
        continue;
      }
      MarkedRecording m;
      for (double at : g.ms)
        m.marks.push_back(std::min<std::uint64_t>(sampleOfMs(at, tirra::rec::kSampleRate), sound.samples.size()));
      m.samples = std::move(sound.samples);
      recordings.push_back(std::move(m));
    }
    std::optional<ThresholdEvidence> evidence;
    // An exception must not leave a pool task, as it would end the program. Evidence stays empty
    // instead and the reason travels with the result.
    try {
      evidence = scoreRecordings(t, recordings, settings);
    } catch (const std::exception& e) {
      problems << QString("The recordings cannot be scored: %1").arg(e.what());
    }
    // Posted after failures too, because showEvidence is what allows the next score to start.
    QMetaObject::invokeMethod(
        this, [this, serial, evidence, text = problems.join("; ")] { showEvidence(serial, evidence, text); },
        Qt::QueuedConnection);
  });
}

void TargetEditor::showEvidence(std::uint64_t serial, const std::optional<ThresholdEvidence>& e,
                                const QString& problems) {
  // Reset before the serial number is checked, so an outdated result also frees the button for a
  // new score.
  scoring_ = false;
  updateButtons();
  if (serial != targetSerial_) {
    evidenceText_->setText("The examples or marks changed while scoring: score again");
    return;
  }
  setMessage(problems);
  if (!e) {
    evidenceText_->setText("Not scored");
    return;
  }
  evidence_ = e;
  evidenceStrip_->setEvidence(e);
  QString text = QString::fromStdString(evidenceSummary(*e));
  const double usable = thresholdInRange(e->suggestedThreshold);
  // Half of the box's last decimal is the limit, so plain rounding goes unmentioned. A suggestion
  // of 0.02 becomes 0.05 and is explained; 0.992 becomes 0.99 silently.
  if (std::abs(usable - e->suggestedThreshold) > 0.005)
    text += QString("; the threshold is set to %1, the nearest it can be").arg(usable, 0, 'f', 2);
  evidenceText_->setText(text);
  // Replaces whatever threshold the user had set, and moves the red line through the box's signal.
  threshold_->setValue(usable);
}

// Hands over the examples and the threshold; the template and the marks stay behind. The signal
// goes out before the dialog closes.
void TargetEditor::useTarget() {
  if (!template_) return;
  emit targetChosen(examples_, threshold_->value());
  accept();
}

void TargetEditor::zoomChanged() {
  plot_->setMsPerPixel(zoom_->currentData().toDouble());
  viewChanged();
}

// Copies the plot's view to the scroll bar, which counts in whole ms. The range is rounded up so
// that the very end can be reached: 9400.4 gives 9401, and the plot clamps the surplus. The flag
// covers the range as well, since changing it can move the value.
void TargetEditor::viewChanged() {
  syncingScroll_ = true;
  const double last = std::max(0.0, plot_->recording().durationMs() - plot_->visibleMs());
  scroll_->setRange(0, int(std::ceil(last)));
  scroll_->setPageStep(std::max(1, int(plot_->visibleMs())));
  scroll_->setSingleStep(std::max(1, int(plot_->visibleMs() / 10)));
  scroll_->setValue(int(std::lround(plot_->viewStartMs())));
  syncingScroll_ = false;
}

// Derives all states afresh, so it can be called after any change and in any order. Using the
// target needs a template but no score, and stays possible while one is running.
void TargetEditor::updateButtons() {
  const bool shown = plot_->recording().samples != nullptr;
  add_->setEnabled(shown && plot_->hasSelection() && sliceProblem(plot_->selectionLengthMs()).empty());
  mark_->setEnabled(shown && plot_->hasSelection());
  remove_->setEnabled(exampleList_->currentRow() >= 0);
  removeMark_->setEnabled(markList_->currentRow() >= 0);
  score_->setEnabled(template_.has_value() && !scoring_);
  use_->setEnabled(template_.has_value());
}

}  // namespace tirra::feedback
