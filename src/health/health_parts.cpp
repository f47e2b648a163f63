// The health concern's parts of the window: each placed beside what it is about, on pages
// the other concerns build.
#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "shell/tform1.h"
#include "widgets/shape.h"

namespace {

// The box layout that holds `w` directly, searched from its parent down.
QBoxLayout* layoutHolding(QWidget* w) {
  // Callers pass findChild results straight in, so a missing widget arrives here as null and
  // yields no layout.
  if (!w || !w->parentWidget()) return nullptr;
  // The search is recursive because the widget may sit in a nested layout, while indexOf matches
  // only a layout's direct items.
  for (QBoxLayout* l : w->parentWidget()->findChildren<QBoxLayout*>())
    if (l->indexOf(w) >= 0) return l;
  return nullptr;
}

// Made without a parent; inserting it into a layout that belongs to a widget gives it one.
Shape* light(const QString& name) {
  auto* s = new Shape(Shape::Kind::Circle, Qt::lightGray);
  s->setObjectName(name);
  s->setFixedSize(14, 14);
  s->setToolTip(QStringLiteral("Health: nothing is known yet"));
  return s;
}

}  // namespace

// Looks up its neighbours by object name, so the pages holding them must be built before this
// runs.
void TForm1::addHealthParts() {
  for (int n = 1; n <= 10; ++n) {
    auto* options = findChild<QPushButton*>(QStringLiteral("options%1").arg(n));
    QBoxLayout* row = layoutHolding(options);
    // A channel whose button is not found gets no light, and its entry in healthLights stays null.
    if (!row) continue;
    healthLights[n - 1] = light(QStringLiteral("health%1").arg(n));
    // Channel 1 uses index 0 of the array, and the light goes directly after the button.
    row->insertWidget(row->indexOf(options) + 1, healthLights[n - 1]);
  }
  auto* waiting = findChild<QLabel*>(QStringLiteral("keypeckWaiting"));
  if (QBoxLayout* bar = layoutHolding(waiting)) {
    stationHealthLight = light(QStringLiteral("healthStation"));
    bar->insertWidget(bar->indexOf(waiting), stationHealthLight);
  }

  // The conditions, newest first, above System Messages.
  auto* box = new QGroupBox(QStringLiteral("Health"));
  box->setObjectName(QStringLiteral("healthBox"));
  auto* v = new QVBoxLayout(box);
  healthConditions = new QTableWidget(0, 5, box);
  healthConditions->setObjectName(QStringLiteral("healthConditions"));
  healthConditions->setHorizontalHeaderLabels(
      {QStringLiteral("Began"), QStringLiteral("Ended"), QStringLiteral("Channel"), QStringLiteral("Severity"),
       QStringLiteral("Condition")});
  healthConditions->horizontalHeader()->setStretchLastSection(true);
  healthConditions->verticalHeader()->setVisible(false);
  healthConditions->setEditTriggers(QAbstractItemView::NoEditTriggers);
  healthConditions->setMinimumHeight(90);
  healthConditions->setWordWrap(false);
  healthConditions->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  v->addWidget(healthConditions);
  addHealthSettingsParts(v);
  QWidget* messagesBox = messages ? messages->parentWidget() : nullptr;
  // Inserting at the index of the messages' box pushes that box down, which puts the conditions
  // above it; the stretch of 1 lets them take spare height.
  if (QBoxLayout* side = layoutHolding(messagesBox)) side->insertWidget(side->indexOf(messagesBox), box, 1);
  // The controls are found by searching down from the window, so this has to follow the insertion
  // above.
  showHealthSettings();  // now that the controls are the window's
}
