#pragma once
// The main window never grows beyond the screen: its size is kept within the available
// area of its screen (window frame included), and what does not fit scrolls, the pages
// as a whole and the channel panels of "Main" under its top bar.
#include <QSize>

class QWidget;

namespace tirra::shell {

// A page of the window whose content scrolls when the window is smaller than it needs.
// The scroll area takes over the page's design name, so the window finds it by that name.
QWidget* scrollablePage(QWidget* page);

// Resizes the window to wanted (the window's own size, without its frame), but never
// beyond the available area of its screen, and moves it back inside that area.
void fitToScreen(QWidget* window, QSize wanted);

// The window size that shows the whole channel area of "Main" and is at least
// designWidth wide; the size the window has when there is no such area.
QSize sizeShowingChannels(const QWidget* window, int designWidth);

}  // namespace tirra::shell
