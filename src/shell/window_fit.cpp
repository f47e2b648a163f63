/*
 * Fits the window and its pages to the screen by Qt's size hints and geometry. The sizes computed
 * here are client sizes, without the frame, so the frame is subtracted before resizing and counted
 * again when positioning.
 */
#include "shell/window_fit.h"

#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <algorithm>

namespace tirra::shell {

QWidget* scrollablePage(QWidget* page) {
  auto* area = new QScrollArea;
  // The area must copy the name before the page is renamed: TabSheet8 becomes the area's,
  // TabSheet8_content the page's.
  area->setObjectName(page->objectName());
  page->setObjectName(page->objectName() + "_content");
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setWidget(page);
  return area;
}

void fitToScreen(QWidget* window, QSize wanted) {
  QScreen* screen = window->screen();
  if (!screen) {
    window->resize(wanted);
    return;
  }
  const QRect avail = screen->availableGeometry();
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  // The minimum size is applied last and wins over the screen. With 1280x720 available and a frame
  // of 0x30, a wanted 1040x838 becomes 1040x690.
  window->resize(wanted.boundedTo(avail.size() - frame).expandedTo(window->minimumSize()));
  // Back inside the available area, the top-left corner first.
  const QRect f = window->frameGeometry();
  QPoint pos = f.topLeft();
  // QRect's right() is left + width - 1, hence the + 1. The outer max makes the left edge win when
  // the window is wider than the area.
  pos.setX(std::max(avail.left(), std::min(pos.x(), avail.right() + 1 - f.width())));
  pos.setY(std::max(avail.top(), std::min(pos.y(), avail.bottom() + 1 - f.height())));
  if (pos != f.topLeft()) window->move(pos);
}

QSize sizeShowingChannels(const QWidget* window, int designWidth) {
  const auto* area = window->findChild<QScrollArea*>("channel_scroll");
  if (!area || !area->widget()) return QSize(std::max(designWidth, window->width()), window->height());
  QWidget* channels = area->widget();
  // Activating the layout brings the size hints read below up to date.
  if (channels->layout()) channels->layout()->activate();
  // What the panels need beyond what the channel area shows now.
  const QSize shown = area->viewport()->size();
  const int width = window->width() + channels->minimumSizeHint().width() - shown.width();
  const int height = window->height() + channels->sizeHint().height() - shown.height();
  // The top bar above the panels needs its width too.
  int pageWidth = 0;
  for (const QWidget* w = area->parentWidget(); w && w != window; w = w->parentWidget()) {
    if (const auto* page = qobject_cast<const QScrollArea*>(w); page && page->widget()) {
      pageWidth = window->width() + page->widget()->minimumSizeHint().width() - page->viewport()->width();
      break;
    }
  }
  return QSize(std::max({designWidth, width, pageWidth}), height);
}

}  // namespace tirra::shell
