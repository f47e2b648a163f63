/*
 * Builds the widgets of the pages, one function per kind, and returns each with its starting state
 * already set. The parent passed in owns the new widget under Qt's rules; with a null parent the
 * caller does. Texts arrive in a stored form where "&&" stands for one ampersand, and they go
 * through caption or labelText depending on how the target widget draws ampersands. Some builders
 * rest on others: toggleButton on speedButton, helpLink and note on label.
 */
#include "widgets/page_building.h"

namespace pages {

QString caption(const QString& stored) { return stored; }  // Qt also shows "&&" as "&"

// A QLabel without a buddy draws ampersands literally, so "Play && Stop" has to become "Play &
// Stop" before it is set.
QString labelText(const QString& stored) {
  QString t = stored;
  t.replace("&&", "&");
  return t;
}

QSlider* trackBar(const QString& name, int min, int max, int position, Qt::Orientation o,
                  QWidget* parent) {
  auto* s = named(new QSlider(o, parent), name);
  // The range comes before the value because setValue clamps to it: against the default 0 to 99, a
  // position of 500 would end as 99.
  s->setRange(min, max);
  s->setValue(position);
  s->setTickPosition(QSlider::NoTicks);
  return s;
}

QCheckBox* checkBox(const QString& name, const QString& text, bool checked, QWidget* parent) {
  auto* b = named(new QCheckBox(caption(text), parent), name);
  b->setChecked(checked);
  return b;
}

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(labelText(text), parent);
  // An empty name leaves the label unnamed, which note relies on.
  if (!name.isEmpty()) l->setObjectName(name);
  return l;
}

NumLab* numLab(const QString& name, double value, int decimals, const QString& suffix,
               QWidget* parent) {
  return named(new NumLab(parent, value, decimals, suffix), name);
}

QPushButton* button(const QString& name, const QString& text, const QString& hint, QWidget* parent) {
  auto* b = named(new QPushButton(caption(text), parent), name);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QToolButton* toggleButton(const QString& name, const QString& text, const QString& hint,
                          QWidget* parent) {
  auto* b = speedButton(name, text, hint, parent);
  // The one difference from a speed button: a click flips the state and it stays until the next.
  b->setCheckable(true);
  return b;
}

QToolButton* speedButton(const QString& name, const QString& text, const QString& hint,
                         QWidget* parent) {
  auto* b = named(new QToolButton(parent), name);
  b->setText(caption(text));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

QLineEdit* edit(const QString& name, const QString& text, const QString& hint, QWidget* parent) {
  // The text goes in unconverted, since an edit field gives ampersands no special meaning.
  auto* e = named(new QLineEdit(text, parent), name);
  if (!hint.isEmpty()) e->setToolTip(hint);
  return e;
}

QComboBox* comboBox(const QString& name, const QStringList& items, int itemIndex, QWidget* parent) {
  auto* c = named(new QComboBox(parent), name);
  c->addItems(items);
  // Adding items to an empty box selects the first one, so an itemIndex of -1 must be set
  // afterwards to leave no choice.
  c->setCurrentIndex(itemIndex);
  return c;
}

RadioGroup* radioGroup(const QString& name, const QString& text, const QStringList& items,
                       int itemIndex, QWidget* parent, Qt::Orientation o) {
  QStringList shown;
  for (const QString& i : items) shown << caption(i);
  return named(new RadioGroup(caption(text), shown, itemIndex, parent, o), name);
}

QFrame* panel(const QString& name, QWidget* parent) {
  auto* f = new QFrame(parent);
  if (!name.isEmpty()) f->setObjectName(name);
  f->setFrameShape(QFrame::StyledPanel);
  // Without this the panel would show its parent's background instead of its own palette colour.
  f->setAutoFillBackground(true);
  return f;
}

Shape* shape(const QString& name, Shape::Kind kind, const QColor& brush, QWidget* parent) {
  return named(new Shape(kind, brush, parent), name);
}

SpinButton* spinButton(const QString& name, QWidget* parent) {
  return named(new SpinButton(parent), name);
}

UpDown* upDown(const QString& name, int min, int max, int position, QWidget* parent) {
  return named(new UpDown(parent, min, max, position), name);
}

QDateEdit* datePicker(const QString& name, QWidget* parent) {
  auto* d = named(new QDateEdit(parent), name);
  d->setCalendarPopup(true);
  // A fixed format keeps the date the same under every system locale.
  d->setDisplayFormat("yyyy-MM-dd");
  return d;
}

QProgressBar* progressBar(const QString& name, int min, int max, Qt::Orientation o, QWidget* parent) {
  auto* p = named(new QProgressBar(parent), name);
  p->setOrientation(o);
  // QProgressBar ignores a value outside its range, so with the default 0 to 100 still in force a
  // min of 200 would be dropped.
  p->setRange(min, max);
  p->setValue(min);
  p->setTextVisible(false);
  return p;
}

QLabel* helpLink(const QString& name, const QString& section, QWidget* parent) {
  auto* l = label(name, QString("<a href=\"#%1\">Help</a>").arg(section), parent);
  l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // A click emits linkActivated with "#" and the section instead of opening anything, so the link
  // acts only where that signal is connected.
  l->setOpenExternalLinks(false);
  l->setToolTip("open the manual");
  return l;
}

QLabel* note(const QString& text, QWidget* parent) {
  auto* l = label({}, text, parent);
  l->setWordWrap(true);
  l->setStyleSheet("color: rgb(60,60,60);");
  return l;
}

FileListBox* fileList(const QString& name, QWidget* parent) {
  return named(new FileListBox(parent), name);
}

}  // namespace pages
