#pragma once
// Finding controls as a person reads them: by name, and by the caption they show.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace tirra::test {

// The text a control shows as its caption, whatever its kind.
inline QString shownText(QObject* o) {
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
  if (auto* e = qobject_cast<QLineEdit*>(o)) return e->text();
  return "<no caption>";
}

// The control of that name and kind under root; a missing one fails the test.
template <class W>
W* child(QWidget* root, const QString& name) {
  auto* w = root->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << "missing " << name.toStdString() << " of the expected kind";
  return w;
}

// The design names under root: Qt names some parts of its own widgets ("qt_...", "_q_...",
// a tab bar's scroll arrows), and those are left out.
inline QStringList designNames(QWidget* root) {
  QStringList names;
  for (QObject* o : root->findChildren<QObject*>()) {
    const QString n = o->objectName();
    if (n.isEmpty() || n.startsWith("qt_") || n.startsWith("_q_")) continue;
    if (qobject_cast<QTabBar*>(o->parent())) continue;
    names << n;
  }
  return names;
}

// How many design names under root match the whole of the regular expression pattern.
inline int countNamed(QWidget* root, const QString& pattern) {
  const QRegularExpression re("^" + pattern + "$");
  int n = 0;
  for (const QString& name : designNames(root))
    if (re.match(name).hasMatch()) ++n;
  return n;
}

// How many labels under root read text.
inline int labelsReading(QWidget* root, const QString& text) {
  int n = 0;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (l->text() == text) ++n;
  return n;
}

// Names in a window must be unique: a handler finds its control by name.
inline void expectUniqueNames(QWidget* root) {
  QSet<QString> seen;
  for (const QString& n : designNames(root)) {
    EXPECT_FALSE(seen.contains(n)) << "name used twice: " << n.toStdString();
    seen.insert(n);
  }
}

}  // namespace tirra::test
