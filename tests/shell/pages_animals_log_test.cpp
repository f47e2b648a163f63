// Structure of the "Animals" and "Log && options" pages, the animals window and the list
// dialog: every control a handler looks up by name is there, of the right kind, with its
// designed caption, range, default and visibility; the two dialogs close the way their
// buttons say.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include "support/widget_lookup.h"
#include "persistence/dataaccess.h"
#include "records/animals_form.h"
#include "records/table_dialog.h"
#include "shell/pages.h"
#include "widgets/numlab.h"
#include "widgets/radiogroup.h"

namespace {

using tirra::test::child;
using tirra::test::countNamed;
using tirra::test::expectUniqueNames;
using tirra::test::labelsReading;
using tirra::test::shownText;

// A mouse click, or a double click, on a row of a list as the user makes it.
void mouseOnRow(QListWidget* list, int row, bool twice) {
  // visualItemRect gives viewport coordinates, which is why the events below go to the list's
  // viewport and not to the list itself.
  const QPoint at = list->visualItemRect(list->item(row)).center();
  auto send = [&](QEvent::Type type) {
    // The last two button arguments are the button that caused the event and the buttons still
    // down after it. A release therefore names the left button as its cause but reports none as
    // held.
    QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &e);
  };
  send(QEvent::MouseButtonPress);
  send(QEvent::MouseButtonRelease);
  // Qt reports a double click as press, release, double click, release: the second press arrives
  // as the double-click event, so no further press is sent here.
  if (twice) {
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
  }
}

}  // namespace

// ---------------------------------------------------------------- the "Animals" page

TEST(AnimalsPage, EveryChannelHasItsBirdControls) {
  // No parent is passed, so the unique_ptr owns the page and deletes its child controls with it.
  std::unique_ptr<QWidget> page(buildAnimalsPage());
  EXPECT_EQ(page->objectName(), "TabSheet9");
  expectUniqueNames(page.get());

  // Families run 1..10, one member per channel.
  const struct {
    const char* family;
    const char* caption;  // nullptr for pickers
  } families[] = {{"set", "   New"},     {"chang_bird", "Change"}, {"ID", "------"},
                  {"Age", "----"},       {"toTrain", "Train"},     {"toStop", "Stop"},
                  {"hatch", nullptr},    {"start", nullptr},       {"end", nullptr}};
  for (const auto& f : families) {
    SCOPED_TRACE(f.family);
    // A count of ten alone would also pass for a family numbered 0..9 or 2..11. The two names that
    // must be missing, 0 and 11, rule those out.
    EXPECT_EQ(countNamed(page.get(), QString(f.family) + "\\d+"), 10);
    EXPECT_EQ(page->findChild<QObject*>(QString(f.family) + "0"), nullptr);
    EXPECT_EQ(page->findChild<QObject*>(QString(f.family) + "11"), nullptr);
    // Samples the first, one in the middle and the only two-digit number. Captions are compared
    // whole, so the three blanks before "New" count.
    for (int n : {1, 7, 10}) {
      const QString name = f.family + QString::number(n);
      if (f.caption) {
        QObject* o = page->findChild<QObject*>(name);
        ASSERT_NE(o, nullptr) << name.toStdString();
        EXPECT_EQ(shownText(o), f.caption) << name.toStdString();
      } else {
        // The result is not used; the lookup by name and type is itself the check. The pickers
        // have no fixed caption to compare.
        child<QDateEdit>(page.get(), name);
      }
    }
  }

  // Kinds the handlers rely on: speed buttons that are not toggles, unchecked boxes.
  for (const QString name : {"set3", "chang_bird3"})
    EXPECT_FALSE(child<QToolButton>(page.get(), name)->isCheckable()) << name.toStdString();
  for (const QString name : {"toTrain5", "toStop5"})
    EXPECT_FALSE(child<QCheckBox>(page.get(), name)->isChecked()) << name.toStdString();
  child<QLabel>(page.get(), "ID4");
  child<QLabel>(page.get(), "Age4");

  // These labels are counted by their text, one for each of the ten channels.
  EXPECT_EQ(labelsReading(page.get(), "Hatch:"), 10);
  EXPECT_EQ(child<QPushButton>(page.get(), "update_tables")->text(), "Update All");
}

// ---------------------------------------------------------------- the "Log && options" page

TEST(LogPage, ControlsCarryTheirCaptions) {
  std::unique_ptr<QWidget> page(buildLogPage());
  EXPECT_EQ(page->objectName(), "TabSheet4");
  expectUniqueNames(page.get());

  // Captions must match exactly, leading blanks included, as in " To Excel". A caption changed on
  // the page has to be changed here too.
  const struct {
    const char* name;
    const char* caption;
  } captions[] = {{"BitBtn6", "View playbacks table"},
                  {"ToExel", " To Excel"},
                  {"empty_table", "Empty table"},
                  {"key_track1", "Keep track of all key pecks in table"},
                  {"change_database", "Database"},
                  {"database", "TIRRA"},
                  {"defaults", "Restore Default Setting"},
                  {"resetLights", "Clear"},
                  {"display_types", "Display"}};
  for (const auto& c : captions) {
    // Looked up as a plain QObject because the table mixes kinds of control; shownText then gives
    // the caption for whichever kind it is.
    QObject* o = page->findChild<QObject*>(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(shownText(o), c.caption) << c.name;
  }
  EXPECT_FALSE(child<QCheckBox>(page.get(), "key_track1")->isChecked());
  for (const char* unnamed : {"Activity display range", "scroll"})
    EXPECT_EQ(labelsReading(page.get(), unnamed), 1) << unnamed;

  // The memo sits under its caption and starts empty.
  auto* memo = child<QPlainTextEdit>(page.get(), "messages");
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  // The box must be the memo's direct parent. A container put between them would make this cast
  // give null and end the test at the next line.
  auto* memoBox = qobject_cast<QGroupBox*>(memo->parentWidget());
  ASSERT_NE(memoBox, nullptr);
  EXPECT_EQ(memoBox->title(), "System Messages");
}

TEST(LogPage, SlidersGridAndDisplayChoiceStartAsDesigned) {
  std::unique_ptr<QWidget> page(buildLogPage());

  const struct {
    const char* name;
    // A tickInterval of -1 means that ticks are not checked: for "speed" the block under the if
    // below is skipped, while "keypeck_Tb" must show ticks every 500.
    int min, max, position, tickInterval;
  } sliders[] = {{"keypeck_Tb", 0, 20000, 0, 500}, {"speed", 10, 5999, 5500, -1}};
  for (const auto& s : sliders) {
    SCOPED_TRACE(s.name);
    auto* bar = child<QSlider>(page.get(), s.name);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), s.min);
    EXPECT_EQ(bar->maximum(), s.max);
    EXPECT_EQ(bar->value(), s.position);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    if (s.tickInterval > 0) {
      EXPECT_EQ(bar->tickInterval(), s.tickInterval);
      EXPECT_NE(bar->tickPosition(), QSlider::NoTicks);
    }
  }
  // The number starts in step with the "keypeck_Tb" slider, whose position is 0 as well.
  EXPECT_EQ(child<NumLab>(page.get(), "keypeckVal")->value(), 0);

  auto* display = child<RadioGroup>(page.get(), "display_types");
  ASSERT_NE(display, nullptr);
  ASSERT_EQ(display->count(), 2);
  EXPECT_EQ(display->item(0), "Oscilloscope");
  EXPECT_EQ(display->item(1), "Scrolling");
  // Index 1 is "Scrolling", by the item order checked just above; swapping the items would change
  // the default choice without changing this number.
  EXPECT_EQ(display->itemIndex(), 1);

  auto* grid = child<QTableView>(page.get(), "playbackDisplay");
  ASSERT_NE(grid, nullptr);
  // The page is never shown in this test, so isVisible() would be false whatever the design says.
  // isVisibleTo() asks whether the grid would appear once the page does.
  EXPECT_TRUE(grid->isVisibleTo(page.get()));
  // The page builder attaches no model, so code that reads the grid's model has to allow for null
  // until one is set.
  EXPECT_EQ(grid->model(), nullptr);
}

// ---------------------------------------------------------------- the animals window

class AnimalsWindow : public ::testing::Test {
 protected:
  tirra::db::Connection connection;  // never opened: these tests only look at the window
  // Must stay declared after the connection: members are built in order and destroyed in reverse,
  // so the form never outlives the connection it was given.
  Tanimals_form form{connection};
};

TEST_F(AnimalsWindow, PagesFooterAndDesignedTexts) {
  EXPECT_EQ(form.windowTitle(), "Animals");
  EXPECT_TRUE(form.isModal());
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  // The flag starts false; the test of OK and Cancel below shows what turns it on.
  EXPECT_FALSE(form.newAnimal);
  expectUniqueNames(&form);

  QTabWidget* tabs = form.pages();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(0), "Select Animal");
  EXPECT_EQ(tabs->widget(0)->objectName(), "select_page");
  EXPECT_EQ(tabs->tabText(1), "New Animal");
  EXPECT_EQ(tabs->widget(1)->objectName(), "new_page");

  // Texts as shown: a stored "&&" shows as one "&".
  const struct {
    const char* name;
    const char* shown;
  } texts[] = {
      {"filter", "Apply filter"},
      {"clear_filters", "Clear filters"},
      {"help", "Help"},
      {"set_time1", "Now"},
      {"OKBtn", "OK"},
      {"CancelBtn", "Cancel"},
      {"messages",
       "Navigate with arrow & up/down keys. Click field names to sort. Use search after sorting"},
      {"select_caption",
       "Click on the bird you want to select or use fillter & search fields to find it. Click Ok "
       "when done."},
      {"name_rule", "letters & numbers only "},
      {"procedure1", "isolation"},
  };
  for (const auto& t : texts) {
    QObject* o = form.findChild<QObject*>(t.name);
    ASSERT_NE(o, nullptr) << t.name;
    EXPECT_EQ(shownText(o), t.shown) << t.name;
  }
  EXPECT_EQ(labelsReading(&form, "Selected bird"), 1);
  // As the default button, OK is also what the Enter key presses in this dialog.
  EXPECT_TRUE(child<QPushButton>(&form, "OKBtn")->isDefault());
  EXPECT_TRUE(child<QLineEdit>(&form, "name_view")->isReadOnly());

  auto* grid = form.grid();
  EXPECT_EQ(grid->objectName(), "animals_grid");
  // The register's columns, empty until the window is shown with the register read.
  ASSERT_NE(grid->model(), nullptr);
  EXPECT_EQ(grid->model()->rowCount(), 0);
  // Fatal on purpose: the loop below uses the model's column numbers to index gridColumns, so a
  // model with more columns would read past its end.
  ASSERT_EQ(grid->model()->columnCount(), int(Tanimals_form::gridColumns.size()));
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), Tanimals_form::gridColumns[c].name);
  // A click on one cell selects the bird's whole row.
  EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
  for (const char* nav : {"nav_first", "nav_last", "nav_delete", "nav_cancel", "nav_refresh"})
    child<QToolButton>(&form, nav);
}

TEST_F(AnimalsWindow, NewAnimalFieldsAreThereOfTheirKind) {
  // The lookups start from the second tab's page and not from the form, so they also prove that
  // each field sits on that page.
  auto* newPage = form.pages()->widget(1);
  for (const char* name : {"name", "procedure1", "procedure2", "training", "weight", "cage", "song",
                           "song_quota", "audio", "attributes", "photoperiod", "bird_comments"})
    child<QLineEdit>(newPage, name);
  for (const char* name : {"hatched", "procedure1_schedule", "procedure2_schedule", "trained"})
    child<QDateEdit>(newPage, name);
  for (const char* name : {"procedure1_time", "procedure2_time", "train_time"})
    child<QTimeEdit>(newPage, name);
  for (const char* name : {"age", "procedure1_age", "procedure2_age"})
    child<NumLab>(newPage, name);

  auto* gender = child<QComboBox>(newPage, "gender");
  ASSERT_NE(gender, nullptr);
  ASSERT_EQ(gender->count(), 2);
  EXPECT_EQ(gender->itemText(0), "male");
  EXPECT_EQ(gender->itemText(1), "female");
  EXPECT_EQ(gender->currentText(), "male");

  // Text fields hold no more than their column in the register takes.
  const struct {
    const char* name;
    int maxLength;
  } limits[] = {{"name", 10}, {"procedure1", 12}, {"song", 12}, {"audio", 16}, {"bird_comments", 80}};
  // A QLineEdit cuts off input beyond its maximum length, so a name stops at 10 characters. If a
  // column's size changes, the field's limit and this table have to follow.
  for (const auto& l : limits) EXPECT_EQ(child<QLineEdit>(newPage, l.name)->maxLength(), l.maxLength) << l.name;
}

TEST_F(AnimalsWindow, OkAndCancelCloseAndOkOnNewPageMarksANewBird) {
  // The rows run in order on one form, and newAnimal carries over between them. Cancel on page 1
  // has to come before OK on page 1: after that OK the flag is true, and Cancel's expected false
  // could no longer hold.
  const struct {
    int page;
    const char* button;
    int result;
    bool newAnimal;
  } cases[] = {{0, "CancelBtn", QDialog::Rejected, false},
               {0, "OKBtn", QDialog::Accepted, false},
               {1, "CancelBtn", QDialog::Rejected, false},
               {1, "OKBtn", QDialog::Accepted, true},
               // Once set, the flag stays for the rest of the run.
               {0, "OKBtn", QDialog::Accepted, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " " << c.button);
    form.pages()->setCurrentIndex(c.page);
    // show() returns at once, where exec() would block until the dialog closed. The button can
    // then be clicked from here and the result read afterwards.
    form.show();
    ASSERT_TRUE(form.isVisible());
    child<QPushButton>(&form, c.button)->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), c.result);
    EXPECT_EQ(form.newAnimal, c.newAnimal);
  }
}

TEST_F(AnimalsWindow, GridColumnsTakeTheirWidthsOnceAModelIsSet) {
  // No rows are needed, since the widths belong to the header's sections. Those sections come from
  // the model's columns, which is why setModel has to come before applyGridColumns.
  QStandardItemModel model(0, int(Tanimals_form::gridColumns.size()));
  form.grid()->setModel(&model);
  form.applyGridColumns();
  const struct {
    int column;
    int width;
  } widths[] = {{0, 80}, {1, 35}, {5, 88}, {10, 110}, {11, 565}};
  for (const auto& w : widths)
    EXPECT_EQ(form.grid()->horizontalHeader()->sectionSize(w.column), w.width) << w.column;
  // The widths above go by column number. These two names tie the numbers to their fields: 80
  // pixels belong to bird_name and 565 to details.
  EXPECT_STREQ(Tanimals_form::gridColumns[0].name, "bird_name");
  EXPECT_STREQ(Tanimals_form::gridColumns[11].name, "details");
}

// ---------------------------------------------------------------- the list dialog

class ListDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    list = dialog.findChild<QListWidget*>("ListBox1");
    ok = dialog.findChild<QPushButton*>("OKBtn");
    cancel = dialog.findChild<QPushButton*>("CancelBtn");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use these three
    // pointers without checking them again.
    ASSERT_TRUE(list && ok && cancel);
    // The tests below count on this order: row 0 is "information_schema", 1 "mysql", 2 "tirra" and
    // 3 "tirra_old".
    dialog.fillFrom({"information_schema", "mysql", "tirra", "tirra_old"});
    dialog.show();
  }
  TtableDialog dialog;
  // The dialog owns these three controls; SetUp only looks them up, so nothing here deletes them.
  QListWidget* list = nullptr;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
};

TEST_F(ListDialog, DesignedLook) {
  EXPECT_EQ(dialog.objectName(), "TtableDialog");
  EXPECT_EQ(dialog.windowTitle(), "Dialog");
  // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  const QPoint screenCentre = dialog.screen()->availableGeometry().center();
  // Allows 2 pixels in all, horizontal and vertical offsets added together, because halving an odd
  // width or height rounds the centre.
  EXPECT_LE((dialog.frameGeometry().center() - screenCentre).manhattanLength(), 2);

  auto* note = dialog.findChild<QPlainTextEdit*>("note");
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isReadOnly());
  // Compared line by line, with trailing blanks: the second and third lines each end in one.
  EXPECT_EQ(note->toPlainText().split('\n'),
            QStringList({"Note: before changing a database your should make",
                         "sure that the database includes the following tables: ",
                         "key-pecks, nidaq, birds. You may copy those tables ",
                         "from c:/mysql/data/TIRRA"}));
  EXPECT_EQ(cancel->text(), "Cancel");
  EXPECT_EQ(ok->text(), "OK");
}

TEST_F(ListDialog, OkWaitsForAChoiceAndFillingStartsAfresh) {
  ASSERT_EQ(list->count(), 4);
  EXPECT_EQ(list->item(2)->text(), "tirra");
  // Filling and showing the list must not choose a row by themselves, or OK could accept an entry
  // that the user never picked.
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(dialog.selectedEntry(), "");

  // Real mouse events take the same path as the user's click, so this also shows that one click
  // enables OK without closing the dialog.
  mouseOnRow(list, 2, false);
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(dialog.selectedEntry(), "tirra");
  EXPECT_TRUE(dialog.isVisible()) << "a single click only chooses";

  dialog.fillFrom({"other"});
  // One entry and not five: fillFrom replaces the list. The earlier choice of "tirra" goes with
  // it, so OK is disabled again below.
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "other");
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_EQ(dialog.selectedEntry(), "");
}

TEST_F(ListDialog, ClosingButtonsAndDoubleClick) {
  // A double click on row 1 both chooses "mysql" and accepts it, without the OK button.
  mouseOnRow(list, 1, true);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selectedEntry(), "mysql");

  // The dialog is reused without refilling, so its four entries are still there. Choosing row 3
  // after row 1 shows that selectedEntry follows the latest click.
  dialog.show();
  mouseOnRow(list, 3, false);
  ok->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.selectedEntry(), "tirra_old");

  // Cancel closes without OK; the caller still sees the entry chosen.
  dialog.show();
  // Both outcomes differ from the step before, the entry (row 0 after row 3) and the result
  // (Rejected after Accepted), so neither check can pass on a leftover value.
  mouseOnRow(list, 0, false);
  cancel->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.selectedEntry(), "information_schema");
}
