// The "Log && options" page: the activity log (the key-peck table in a grid, its row
// limit, tracking and emptying), the database choice and the default settings, the
// waveform display options, and the system messages memo.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

#include "widgets/page_building.h"
#include "shell/pages.h"

using namespace pages;

namespace {

// Builds the log's controls without connecting them. Their object names are the link to the
// handlers: keypeck_view.cpp finds playbackDisplay, keypeck_Tb, keypeckVal and key_track1 by name,
// so a rename here must be made there too.
QGroupBox* activityLog() {
  auto* box = named(new QGroupBox("Activity log"), "activity_log");
  auto* v = new QVBoxLayout(box);
  v->setSpacing(6);

  // Starts without a model; showRows installs one at the first successful read and refills it
  // afterwards.
  auto* grid = named(new QTableView, "playbackDisplay");
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setAlternatingRowColors(true);
  grid->verticalHeader()->setDefaultSectionSize(20);
  v->addWidget(grid, 1);

  auto* range = new QHBoxLayout;
  range->addWidget(label({}, "Activity display range"));
  // Runs from 0 to 20000 and starts at 0, which stands for no limit: readPecks adds a LIMIT only
  // above 0. Moving it to 500 fetches the 500 newest rows once the slider rests.
  auto* limit = trackBar("keypeck_Tb", 0, 20000, 0);
  limit->setTickInterval(500);
  limit->setTickPosition(QSlider::TicksBelow);
  limit->setToolTip("how many rows of the key-peck table are fetched");
  range->addWidget(limit, 1);
  // Shows the slider's value; keypeck_TbChange copies it here at every step, ahead of the delayed
  // read.
  auto* limitVal = numLab("keypeckVal", 0);
  limitVal->setMinimumWidth(50);
  limitVal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  range->addWidget(limitVal);
  range->addWidget(label({}, "rows"));
  v->addLayout(range);

  // Twin of the key_track box: the click handler of each copies its state to the other, so the two
  // agree.
  v->addWidget(checkBox("key_track1", "Keep track of all key pecks in table"));

  auto* buttons = new QHBoxLayout;
  // The click reads the rows first and then flips the grid's visibility. Hiding the grid also
  // stops its refresh timers, and showing it starts them again.
  auto* view = button("BitBtn6", "View playbacks table", "show or hide the table above");
  auto* excel = button("ToExel", " To Excel", "write the key-peck rows to a CSV file for a spreadsheet");
  auto* glance = button("activity", "Activity at a glance", "pecks and playbacks per hour of every bird, day by day");
  auto* empty = button("empty_table", "Empty table", "delete every row of the key-peck table");
  // The palette is copied, changed and set back, so only this button gets the dark red text that
  // marks it as destructive.
  QPalette warn = empty->palette();
  warn.setColor(QPalette::ButtonText, QColor(160, 0, 0));
  empty->setPalette(warn);
  for (QPushButton* b : {view, excel, glance, empty}) b->setMinimumWidth(110);
  buttons->addWidget(view);
  buttons->addWidget(excel);
  buttons->addWidget(glance);
  // The stretch pushes the emptying button to the far right, away from the harmless ones.
  buttons->addStretch(1);
  buttons->addWidget(empty);
  v->addLayout(buttons);
  return box;
}

QGroupBox* databaseBox() {
  auto* box = named(new QGroupBox("Database"), "database_box");
  auto* g = new QGridLayout(box);
  g->addWidget(button("change_database", "Database", "work on another database of the server"), 0, 0);
  auto* current = label("database", "TIRRA");
  current->setFrameShape(QFrame::StyledPanel);
  current->setStyleSheet("font-weight: bold; padding: 2px 6px;");
  current->setToolTip("the database chosen last");
  g->addWidget(current, 0, 1);
  // Placed in the second row across both columns, under the button and the name.
  g->addWidget(button("defaults", "Restore Default Setting",
                      "reset sessions, folders and bird names to the station's defaults"),
               1, 0, 1, 2);
  g->setColumnStretch(1, 1);
  return box;
}

QGroupBox* displayBox() {
  auto* box = named(new QGroupBox("Waveform display"), "display_box");
  auto* v = new QVBoxLayout(box);
  v->addWidget(radioGroup("display_types", "Display", {"Oscilloscope", "Scrolling"}, 1, nullptr,
                          Qt::Horizontal));
  auto* row = new QHBoxLayout;
  row->addWidget(label({}, "scroll"));
  // Ranges from 10 to 5999 and starts at 5500, near the upper end.
  auto* speed = trackBar("speed", 10, 5999, 5500);
  speed->setToolTip("scrolling speed of the waveform displays");
  row->addWidget(speed, 1);
  v->addLayout(row);
  return box;
}

QGroupBox* systemMessages() {
  auto* box = named(new QGroupBox("System Messages"), "system_messages");
  auto* v = new QVBoxLayout(box);
  auto* memo = named(new QPlainTextEdit, "messages");
  // The memo takes the spare height, leaving the button row at its natural size.
  v->addWidget(memo, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(button("resetLights", "Clear", "empty the messages"));
  v->addLayout(row);
  return box;
}

}  // namespace

// The page is returned without a parent, so the caller has to place or delete it; the boxes become
// its children through the layouts.
QWidget* buildLogPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet4");
  auto* h = new QHBoxLayout(page);
  h->setContentsMargins(8, 8, 8, 8);
  h->setSpacing(8);
  // Stretch 3 against 2 for the side column: the log gets about three fifths of the width, some
  // 600 of 1000 pixels, as far as minimum sizes allow.
  h->addWidget(activityLog(), 3);

  auto* side = new QVBoxLayout;
  side->setSpacing(8);
  side->addWidget(databaseBox());
  side->addWidget(displayBox());
  // Only the messages box stretches, so a taller window gives its extra height to the messages.
  side->addWidget(systemMessages(), 1);
  h->addLayout(side, 2);
  return page;
}
