// The window on the screen it is shown on: at start, after "Wider" and after "Bigger" it
// stays inside the screen's available area, and every one of the ten channel panels can
// be scrolled into full view. The program runs on two screens (see CMakeLists.txt).
#include <QCoreApplication>
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "support/station.h"

using tirra::test::Station;

namespace {

QString text(const QRect& r) {
  return QString("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The panel is drawn whole: nothing of it is clipped by the scrolling or the window.
bool shownWhole(QWidget* panel) { return panel->visibleRegion().boundingRect() == panel->rect(); }

TEST(WindowLayout, EveryLayoutFitsTheScreenWithAllTenPanelsReachable) {
  Station st;
  st.start();
  TForm1& f = st.form();
  auto* channels = f.findChild<QScrollArea*>("channel_scroll");
  ASSERT_NE(channels, nullptr);
  const QRect avail = f.screen()->availableGeometry();
  struct Layout {
    const char* name;
    const char* caption;  // of the "Wider" button afterwards
    int panelHeight;      // 0: the panels share the height
    bool twoColumns;
  } layouts[] = {
      {"start", "Wider", 0, true},
      {"wider", "Smaller", 200, true},
      {"back", "Bigger", 97, false},
  };
  bool first = true;
  for (const Layout& l : layouts) {
    if (!first) f.display->click();
    first = false;
    QCoreApplication::processEvents();
    EXPECT_EQ(f.display->text(), l.caption) << l.name;
    EXPECT_TRUE(avail.contains(f.frameGeometry()))
        << l.name << ": window " << text(f.frameGeometry()).toStdString() << " on a screen area of "
        << text(avail).toStdString();
    EXPECT_EQ(f.recPanels[1]->x() > f.recPanels[0]->x(), l.twoColumns) << l.name;
    if (l.panelHeight) {
      EXPECT_EQ(f.recPanels[9]->height(), l.panelHeight) << l.name;
    }

    // The window takes the screen's height before the panels scroll.
    channels->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    bool allShown = true;
    for (QFrame* panel : f.recPanels) allShown = allShown && shownWhole(panel);
    EXPECT_TRUE(allShown || f.frameGeometry().bottom() == avail.bottom())
        << l.name << ": panels scroll in a window of " << text(f.frameGeometry()).toStdString();

    for (int c = 0; c < 10; ++c) {
      channels->ensureWidgetVisible(f.recPanels[c], 0, 0);
      QCoreApplication::processEvents();
      EXPECT_TRUE(shownWhole(f.recPanels[c])) << l.name << ": channel " << c + 1 << " cannot be brought into view";
    }
  }
}

TEST(WindowLayout, EveryPageFitsTheScreen) {
  Station st;
  st.start();
  TForm1& f = st.form();
  const QRect avail = f.screen()->availableGeometry();
  for (int i = 0; i < f.controls->count(); ++i) {
    f.controls->setCurrentIndex(i);
    QCoreApplication::processEvents();
    EXPECT_TRUE(avail.contains(f.frameGeometry()))
        << f.controls->tabText(i).toStdString() << ": window " << text(f.frameGeometry()).toStdString();
    // Its content, however large, scrolls inside the page.
    auto* page = qobject_cast<QScrollArea*>(f.controls->widget(i));
    ASSERT_NE(page, nullptr) << f.controls->tabText(i).toStdString();
    EXPECT_TRUE(f.rect().contains(QRect(page->viewport()->mapTo(&f, QPoint(0, 0)), page->viewport()->size())));
  }
}

}  // namespace
