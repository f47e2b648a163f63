// "New" and "Change" on the Animals page with the animals window: the register in the
// grid, the "New Animal" page's rules, the channel and its settings row, new birds.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "recording/component/ztbird.h"
#include "support/station_fixture.h"
#include "widgets/numlab.h"

namespace {

// The station's clock reads 2026-03-02 10:00 (Station's default).
const QDate kToday(2026, 3, 2);

class Animals : public tirra::test::StationTest {
 protected:
  void SetUp() override {
    StationTest::SetUp();
    db().exec(
        "INSERT INTO animals (bird_name, sex, hatched, model, quota, training, proc1_date) VALUES "
        "('o77', 'F', '2025-11-01', 'tutor3', 25, '2025-12-10 09:30:00', '2025-11-21 18:00:00'), "
        "('b12', 'M', '2025-10-05', 'tutor1', 40, '2025-09-01 00:00:00', '0000-00-00 00:00:00'), "
        "('y3', 'M', '2025-12-24', 'tutor3', 0, '2026-01-30 00:00:00', '0000-00-00 00:00:00')");
  }
  Tanimals_form* window() { return form().animals_form; }
  template <class W>
  static W* in(QDialog* d, const char* name) {
    W* w = d->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Clicks the grid's cell of a bird, as the user would; fails the test if it is not shown.
  static void clickBird(Tanimals_form* w, const QString& name) {
    QAbstractItemModel* m = w->grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data().toString() == name) {
        emit w->grid()->clicked(m->index(r, 2));
        return;
      }
    ADD_FAILURE() << name.toStdString() << " is not in the grid";
  }
  int registerSize() { return db().scalar("SELECT COUNT(*) FROM animals").toInt(); }
  // Channel c's bird row names the bird, its dates and quota, and its syllable table.
  void expectBirdRow(int c, const QString& name, QDate hatched, QDate training, int quota) {
    SCOPED_TRACE("the bird row of channel " + std::to_string(c + 1));
    EXPECT_EQ(birdColumn(c, "bird_ID").toString(), name);
    EXPECT_EQ(birdColumn(c, "hatching_date").toDate(), hatched);
    EXPECT_EQ(birdColumn(c, "start_training").toDate(), training);
    EXPECT_EQ(birdColumn(c, "song_quota").toInt(), quota);
    EXPECT_EQ(birdColumn(c, "syllable_table").toString(), "syll_" + name);
  }
};

// ---------------------------------------------------------------- the "New Animal" page

TEST_F(Animals, TheNameTakesLettersAndNumbersOnly) {
  auto* name = window()->findChild<QLineEdit*>("name");
  name->setText("B_12 a");
  EXPECT_EQ(name->text(), "B12a");
  EXPECT_EQ(window()->findChild<QLineEdit*>("name_view")->text(), "B12a");
  name->setText("x-1");
  EXPECT_EQ(name->text(), "x1");
}

TEST_F(Animals, AgesFromTheHatchDate) {
  auto* hatched = window()->findChild<QDateEdit*>("hatched");
  auto* age = window()->findChild<NumLab*>("age");
  hatched->setDate(QDate(2026, 1, 31));
  EXPECT_EQ(age->value(), 30);
  hatched->setDate(QDate(2026, 1, 1));
  window()->findChild<QPushButton*>("set_time1")->click();  // "Now": hatched today
  EXPECT_EQ(hatched->date(), kToday);
  EXPECT_EQ(age->value(), 0);
  window()->findChild<QLineEdit*>("training")->setText("12");
  EXPECT_EQ(window()->findChild<QDateEdit*>("trained")->date(), QDate(2026, 3, 14));
  window()->findChild<QLineEdit*>("training")->setText("soon");  // not a number: 0 days
  EXPECT_EQ(window()->findChild<QDateEdit*>("trained")->date(), kToday);
}

TEST_F(Animals, AClickedBirdFillsTheNewAnimalPage) {
  Tanimals_form* w = window();
  w->reloadRegister();
  w->findChild<QPushButton*>("OKBtn")->setEnabled(false);
  clickBird(w, "o77");
  EXPECT_TRUE(w->findChild<QPushButton*>("OKBtn")->isEnabled());
  EXPECT_EQ(w->findChild<QLineEdit*>("name")->text(), "o77");
  EXPECT_EQ(w->findChild<QLineEdit*>("name_view")->text(), "o77");
  EXPECT_EQ(w->findChild<QComboBox*>("gender")->currentText(), "female");
  EXPECT_EQ(w->findChild<QDateEdit*>("hatched")->date(), QDate(2025, 11, 1));
  EXPECT_EQ(w->findChild<NumLab*>("age")->value(), QDate(2025, 11, 1).daysTo(kToday));
  EXPECT_EQ(w->findChild<QDateEdit*>("procedure1_schedule")->date(), QDate(2025, 11, 21));
  EXPECT_EQ(w->findChild<QTimeEdit*>("procedure1_time")->time(), QTime(18, 0));
  EXPECT_EQ(w->findChild<QDateEdit*>("trained")->date(), QDate(2025, 12, 10));
  EXPECT_EQ(w->findChild<QTimeEdit*>("train_time")->time(), QTime(9, 30));
  EXPECT_EQ(w->findChild<QLineEdit*>("training")->text(), "39");
  EXPECT_EQ(w->findChild<QLineEdit*>("song")->text(), "tutor3");
  EXPECT_EQ(w->findChild<QLineEdit*>("song_quota")->text(), "25");

  // b12 started training before it hatched: training age "0", training date = hatch date.
  // Twice in a row, so the second time the text does not change.
  for (int i = 0; i < 2; ++i) {
    clickBird(w, "b12");
    EXPECT_EQ(w->findChild<QLineEdit*>("training")->text(), "0");
    EXPECT_EQ(w->findChild<QDateEdit*>("trained")->date(), QDate(2025, 10, 5));
    EXPECT_EQ(w->findChild<QComboBox*>("gender")->currentText(), "male");
  }
}

// The station's local time, for one test, in a zone that changes its clocks.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), was_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~LocalZone() {
    if (had_)
      qputenv("TZ", was_);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  bool had_;
  QByteArray was_;
};

TEST_F(Animals, ProcedureAgesKeepTheirFractionAndShowTheNearestDay) {
  const LocalZone berlin("Europe/Berlin");  // summer time from 2026-03-29
  // Days from the hatch date (2025-11-01, midnight) to the procedure's date and time.
  const struct {
    const char* bird;
    const char* column;  // proc1_date or proc2_date
    const char* when;
    double days;
    const char* shown;
  } cases[] = {
      {"pa", "proc1_date", "2025-11-21 18:00:00", 20.75, "21"},
      {"pb", "proc1_date", "2025-11-21 06:00:00", 20.25, "20"},
      {"pc", "proc2_date", "2025-11-03 23:00:00", 2 + 23 / 24.0, "3"},
      {"pd", "proc2_date", "2026-03-30 13:12:00", 149.55, "150"},  // across months and clock changes
      {"pe", "proc1_date", "2025-11-01 00:00:00", 0, "0"},
      {"pf", "proc1_date", "2025-10-31 12:00:00", 0, "0"},  // before hatching: 0
      {"pg", "proc2_date", "0000-00-00 00:00:00", 0, "0"},  // no date
  };
  for (const auto& c : cases)
    db().exec(QString("INSERT INTO animals (bird_name, hatched, `%1`) VALUES (?, '2025-11-01', ?)").arg(c.column),
              {c.bird, c.when});
  Tanimals_form* w = window();
  w->reloadRegister();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bird);
    clickBird(w, c.bird);
    auto* age = w->findChild<NumLab*>(QString(c.column) == "proc1_date" ? "procedure1_age" : "procedure2_age");
    EXPECT_NEAR(age->value(), c.days, 1e-6);
    EXPECT_EQ(age->text(), c.shown);
  }
}

// ---------------------------------------------------------------- finding a bird

TEST_F(Animals, FilterSearchSortingAndTheirHint) {
  Tanimals_form* w = window();
  w->reloadRegister();
  QAbstractItemModel* m = w->grid()->model();
  EXPECT_EQ(m->rowCount(), 3);
  EXPECT_EQ(w->findChild<QLabel*>("record_count")->text(), "3 birds");

  // The filter bar matches any column; "Clear filters" shows every bird in register order.
  w->findChild<QLineEdit*>("filter_bar")->setText("tutor3");
  w->findChild<QPushButton*>("filter")->click();
  ASSERT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->index(0, 0).data().toString(), "o77");
  EXPECT_EQ(m->index(1, 0).data().toString(), "y3");

  // A click on a column title sorts by it and shows how to search.
  w->show();
  QHeaderView* titles = w->grid()->horizontalHeader();
  const QPointF at(titles->sectionViewportPosition(2) + 10, titles->height() / 2);
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(t, at, titles->viewport()->mapToGlobal(at), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(titles->viewport(), &click);
  }
  EXPECT_EQ(w->findChild<QLabel*>("messages")->text(),
            "Click field name above to sort, then search (case sensitive). To filter click 'enter', then "
            "'Apply filter'.");
  EXPECT_EQ(titles->sortIndicatorSection(), 2);

  w->findChild<QPushButton*>("clear_filters")->click();
  EXPECT_TRUE(w->findChild<QLineEdit*>("filter_bar")->text().isEmpty());
  ASSERT_EQ(m->rowCount(), 3);
  QStringList shown;
  for (int r = 0; r < 3; ++r) shown << m->index(r, 0).data().toString();
  EXPECT_EQ(shown, QStringList({"b12", "o77", "y3"}));  // primary-key order

  // The search bar looks in the sorted column and makes the first match current.
  w->grid()->sortByColumn(2, Qt::DescendingOrder);  // hatched, latest first
  w->findChild<QLineEdit*>("search_bar")->setText("2025-1");
  EXPECT_EQ(w->findChild<QLineEdit*>("name_view")->text(), "y3");
  w->findChild<QLineEdit*>("search_bar")->setText("2025-10");
  EXPECT_EQ(w->findChild<QLineEdit*>("name_view")->text(), "b12");
  w->hide();
}

// ---------------------------------------------------------------- the current bird and the navigator

class Register : public Animals {
 protected:
  void SetUp() override {
    Animals::SetUp();
    w = window();
    w->reloadRegister();
    w->show();
  }
  void TearDown() override {
    w->hide();
    Animals::TearDown();
  }
  // The bird the "New Animal" page describes, and the grid's current row.
  QString onPage() const { return w->findChild<QLineEdit*>("name")->text(); }
  QString current() const {
    const QModelIndex i = w->grid()->currentIndex();
    return i.isValid() ? w->grid()->model()->index(i.row(), 0).data().toString() : QString("<none>");
  }
  QStringList shown() const {
    QStringList names;
    for (int r = 0; r < w->grid()->model()->rowCount(); ++r) names << w->grid()->model()->index(r, 0).data().toString();
    return names;
  }
  void press(const char* button) { w->findChild<QToolButton*>(button)->click(); }
  void key(Qt::Key k) {
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w->grid(), &down);
  }
  Tanimals_form* w = nullptr;
};

TEST_F(Register, TheNewAnimalPageFollowsTheCurrentBirdHoweverItMoves) {
  // Opened, the register's first bird is current and described.
  EXPECT_EQ(current(), "b12");
  EXPECT_EQ(onPage(), "b12");
  EXPECT_EQ(w->findChild<QLineEdit*>("song")->text(), "tutor1");

  const struct {
    std::function<void()> move;
    const char* bird;
  } steps[] = {
      {[this] { press("nav_last"); }, "y3"},
      {[this] { key(Qt::Key_Up); }, "o77"},
      {[this] { press("nav_first"); }, "b12"},
      {[this] { key(Qt::Key_Down); }, "o77"},
      // Sorted by hatch date, latest first: the current bird stays, the ends change.
      {[this] { w->grid()->sortByColumn(2, Qt::DescendingOrder); }, "o77"},
      {[this] { press("nav_first"); }, "y3"},
      {[this] { press("nav_last"); }, "b12"},
      {[this] { w->findChild<QLineEdit*>("search_bar")->setText("2025-11"); }, "o77"},
      // A filter that hides the current bird makes the first bird shown current.
      {[this] {
         press("nav_first");
         w->findChild<QLineEdit*>("filter_bar")->setText("tutor1");
         w->findChild<QPushButton*>("filter")->click();
       },
       "b12"},
      {[this] { w->findChild<QPushButton*>("clear_filters")->click(); }, "b12"},
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "step " << n++);
    step.move();
    EXPECT_EQ(current(), step.bird);
    EXPECT_EQ(onPage(), step.bird);
    EXPECT_EQ(w->findChild<QLineEdit*>("name_view")->text(), step.bird);
  }
  // What the page shows is the bird's record, not only its name.
  press("nav_last");
  EXPECT_EQ(w->findChild<QLineEdit*>("song")->text(), "tutor3");
  EXPECT_EQ(w->findChild<QDateEdit*>("hatched")->date(), QDate(2025, 12, 24));
  EXPECT_EQ(w->findChild<QComboBox*>("gender")->currentText(), "male");
}

TEST_F(Register, DeleteAsksNamingTheBirdAndNoKeepsIt) {
  db().exec("INSERT INTO animals (bird_name, model) VALUES ('r5''b', 'tutor7')");
  press("nav_refresh");
  ASSERT_EQ(shown(), QStringList({"b12", "o77", "r5'b", "y3"}));
  const struct {
    const char* bird;
    tirra::MsgAnswer answer;
    QStringList left;
    const char* nowCurrent;
  } cases[] = {
      {"o77", tirra::MsgAnswer::No, {"b12", "o77", "r5'b", "y3"}, "o77"},
      {"o77", tirra::MsgAnswer::Yes, {"b12", "r5'b", "y3"}, "r5'b"},  // the next bird takes its place
      {"r5'b", tirra::MsgAnswer::Yes, {"b12", "y3"}, "y3"},          // a quote in the name is no harm
      {"y3", tirra::MsgAnswer::Yes, {"b12"}, "b12"},                  // the last row: the one before
      {"b12", tirra::MsgAnswer::Yes, {}, ""},                         // none left: no bird to take
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bird);
    clickBird(w, c.bird);
    prompts().clear();
    prompts().answers.push_back(c.answer);
    press("nav_delete");
    ASSERT_EQ(prompts().transcript.size(), 1u);
    EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Confirmation);
    EXPECT_EQ(prompts().transcript[0].text,
              QString("Delete the bird \"%1\" from the animals register?\rIts row is removed from the lab's "
                      "animals table, for every program that reads it. The channels' bird rows are not changed.")
                  .arg(c.bird));
    QStringList stored;
    for (const QVariantList& row : db().rows("SELECT bird_name FROM animals ORDER BY bird_name"))
      stored << row[0].toString();
    EXPECT_EQ(stored, c.left);
    EXPECT_EQ(shown(), c.left);
    EXPECT_EQ(w->findChild<QLabel*>("record_count")->text(), QString("%1 birds").arg(c.left.size()));
    EXPECT_EQ(current(), QString(c.nowCurrent).isEmpty() ? "<none>" : c.nowCurrent);
    EXPECT_EQ(onPage(), c.nowCurrent);
    EXPECT_EQ(w->findChild<QLineEdit*>("name_view")->text(), c.nowCurrent);
  }
  // A bird on a channel keeps its bird row.
  EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM settings").toInt(), 13);
}

TEST_F(Register, DeleteWithNoBirdShownSaysSoAndDeletesNothing) {
  w->findChild<QLineEdit*>("filter_bar")->setText("nobody");
  w->findChild<QPushButton*>("filter")->click();
  ASSERT_EQ(current(), "<none>");
  press("nav_delete");
  ASSERT_EQ(prompts().messages(), QStringList{"Click the bird to delete first."});
  EXPECT_EQ(prompts().transcript[0].kind, tirra::MsgKind::Information);
  EXPECT_EQ(registerSize(), 3);
}

TEST_F(Register, CancelEditShowsTheBirdAsStoredAndRefreshReadsOtherModulesChanges) {
  clickBird(w, "o77");
  w->pages()->setCurrentIndex(1);
  w->findChild<QLineEdit*>("song")->setText("typed over");
  w->findChild<QLineEdit*>("song_quota")->setText("99");
  w->findChild<QComboBox*>("gender")->setCurrentIndex(0);
  w->pages()->setCurrentIndex(0);
  press("nav_cancel");
  EXPECT_EQ(w->findChild<QLineEdit*>("song")->text(), "tutor3");
  EXPECT_EQ(w->findChild<QLineEdit*>("song_quota")->text(), "25");
  EXPECT_EQ(w->findChild<QComboBox*>("gender")->currentText(), "female");
  EXPECT_EQ(registerSize(), 3);

  // Another program adds a bird and changes o77: "Refresh" shows both, o77 still current.
  db().exec("INSERT INTO animals (bird_name) VALUES ('a1')");
  db().exec("UPDATE animals SET model='tutor8' WHERE bird_name='o77'");
  press("nav_refresh");
  EXPECT_EQ(shown(), QStringList({"a1", "b12", "o77", "y3"}));
  EXPECT_EQ(w->findChild<QLabel*>("record_count")->text(), "4 birds");
  EXPECT_EQ(current(), "o77");
  EXPECT_EQ(w->findChild<QLineEdit*>("song")->text(), "tutor8");
}

// ---------------------------------------------------------------- "Change"

TEST_F(Animals, ChangePutsARegisteredBirdOnTheChannel) {
  prompts().dialogScripts.push_back([](QDialog* d) {
    auto* w = static_cast<Tanimals_form*>(d);
    EXPECT_EQ(w->pages()->currentWidget()->objectName(), "select_page");
    clickBird(w, "o77");
    in<QPushButton>(d, "OKBtn")->click();
    return d->result();
  });
  form().widget<QToolButton>("chang_bird4")->click();
  EXPECT_TRUE(prompts().messages().isEmpty());
  EXPECT_EQ(form().widget<QLabel>("ID4")->text(), "o77");
  EXPECT_EQ(bird(3)->GetStringValue(5), "o77");
  EXPECT_EQ(form().birdNames[3], "o77");
  EXPECT_EQ(form().hatchPickers[3]->date(), QDate(2025, 11, 1));
  EXPECT_EQ(form().startPickers[3]->date(), QDate(2025, 12, 10));
  EXPECT_EQ(form().widget<QLabel>("Age4")->text(), QString::number(QDate(2025, 11, 1).daysTo(kToday)));
  expectBirdRow(3, "o77", QDate(2025, 11, 1), QDate(2025, 12, 10), 25);
  EXPECT_EQ(registerSize(), 3);  // nothing added
  EXPECT_FALSE(window()->newAnimal);
}

TEST_F(Animals, TheGridIsReadAgainEachTimeTheWindowOpens) {
  form().widget<QToolButton>("chang_bird1")->click();  // unscripted: cancelled
  db().exec("INSERT INTO animals (bird_name, quota) VALUES ('g40', 7)");  // another module
  prompts().dialogScripts.push_back([](QDialog* d) {
    clickBird(static_cast<Tanimals_form*>(d), "g40");
    return int(QDialog::Accepted);
  });
  form().widget<QToolButton>("chang_bird1")->click();
  EXPECT_EQ(birdColumn(0, "song_quota").toInt(), 7);
  EXPECT_EQ(form().widget<QLabel>("ID1")->text(), "g40");
}

// ---------------------------------------------------------------- "New"

// Describes a new bird on the "New Animal" page and confirms with OK.
std::function<int(QDialog*)> describe(const QString& name, const QString& weight = "11.5",
                                      const QString& location = "4", const QString& quota = "30") {
  return [=](QDialog* d) {
    auto* w = static_cast<Tanimals_form*>(d);
    EXPECT_EQ(w->pages()->currentWidget()->objectName(), "new_page");
    w->findChild<QLineEdit*>("name")->setText(name);
    w->findChild<QComboBox*>("gender")->setCurrentIndex(1);
    w->findChild<QDateEdit*>("hatched")->setDate(QDate(2026, 1, 20));
    w->findChild<QLineEdit*>("weight")->setText(weight);
    w->findChild<QLineEdit*>("cage")->setText(location);
    w->findChild<QLineEdit*>("procedure1")->setText("isolation");
    w->findChild<QDateEdit*>("procedure1_schedule")->setDate(QDate(2026, 2, 1));
    w->findChild<QTimeEdit*>("procedure1_time")->setTime(QTime(15, 45));
    w->findChild<QLineEdit*>("training")->setText("25");
    w->findChild<QLineEdit*>("song")->setText("tutor9");
    w->findChild<QLineEdit*>("song_quota")->setText(quota);
    w->findChild<QLineEdit*>("audio")->setText("mic 2");
    w->findChild<QLineEdit*>("bird_comments")->setText("bird's first week");
    w->findChild<QPushButton*>("OKBtn")->click();
    return d->result();
  };
}

TEST_F(Animals, NewAddsTheBirdToTheRegisterOnce) {
  prompts().dialogScripts.push_back(describe("r5'b"));
  form().widget<QToolButton>("set1")->click();
  EXPECT_TRUE(prompts().messages().isEmpty());
  EXPECT_TRUE(window()->newAnimal);
  const auto row = db().rows(
      "SELECT bird_name, sex, hatched, weight, location, procedure1, CAST(proc1_date AS CHAR), procedure3, "
      "CAST(proc3_date AS CHAR), CAST(training AS CHAR), model, quota, audio, details FROM animals "
      "WHERE bird_name NOT IN ('o77', 'b12', 'y3')");
  ASSERT_EQ(row.size(), 1);
  EXPECT_EQ(row[0][0].toString(), "r5'b");  // a quote in the name is stored as typed
  EXPECT_EQ(row[0][1].toString(), "F");
  EXPECT_EQ(row[0][2].toDate(), QDate(2026, 1, 20));
  EXPECT_FLOAT_EQ(row[0][3].toFloat(), 11.5f);
  EXPECT_EQ(row[0][4].toInt(), 4);
  EXPECT_EQ(row[0][5].toString(), "isolation");
  EXPECT_EQ(row[0][6].toString(), "2026-02-01 00:00:00");  // a date, no time of day
  EXPECT_EQ(row[0][7].toString(), "");
  EXPECT_EQ(row[0][8].toString(), "0000-00-00 00:00:00");
  EXPECT_EQ(row[0][9].toString(), "2026-02-14 00:00:00");  // hatch + 25 days
  EXPECT_EQ(row[0][10].toString(), "tutor9");
  EXPECT_EQ(row[0][11].toInt(), 30);
  EXPECT_EQ(row[0][12].toString(), "mic 2");
  EXPECT_EQ(row[0][13].toString(), "bird's first week");
  expectBirdRow(0, "r5'b", QDate(2026, 1, 20), QDate(2026, 2, 14), 30);
  EXPECT_EQ(form().widget<QLabel>("Age1")->text(), QString::number(QDate(2026, 1, 20).daysTo(kToday)));

  // The same name again: nothing added, nothing said; the channel still takes it.
  prompts().dialogScripts.push_back(describe("r5'b", "12"));
  form().widget<QToolButton>("set2")->click();
  EXPECT_EQ(registerSize(), 4);
  EXPECT_TRUE(prompts().messages().isEmpty());
  EXPECT_EQ(birdColumn(1, "bird_ID").toString(), "r5'b");
  EXPECT_FLOAT_EQ(db().scalar("SELECT weight FROM animals WHERE bird_name='r5''b'").toFloat(), 11.5f);

  // After a "New", a "Change" checks the register too and finds the chosen bird there.
  prompts().dialogScripts.push_back([](QDialog* d) {
    clickBird(static_cast<Tanimals_form*>(d), "y3");
    return int(QDialog::Accepted);
  });
  form().widget<QToolButton>("chang_bird3")->click();
  EXPECT_EQ(registerSize(), 4);
  EXPECT_EQ(birdColumn(2, "bird_ID").toString(), "y3");
}

TEST_F(Animals, ANumberThatIsNotOneIsReportedAndAddsNoRow) {
  const struct {
    const char* weight;
    const char* location;
    const char* quota;
    const char* shown;
  } cases[] = {{"heavy", "4", "30", "heavy"}, {"11", "cage 2", "30", "cage 2"}, {"11", "4", "many", "many"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    prompts().clear();
    prompts().dialogScripts.push_back(describe("w9", c.weight, c.location, c.quota));
    form().widget<QToolButton>("set3")->click();
    EXPECT_EQ(registerSize(), 3);
    ASSERT_EQ(prompts().messages().size(), 1);
    EXPECT_TRUE(prompts().messages()[0].contains(c.shown)) << prompts().messages()[0].toStdString();
  }
  // Empty number fields stand for 0, and the next bird is added normally.
  prompts().clear();
  prompts().dialogScripts.push_back(describe("w9", "", "", ""));
  form().widget<QToolButton>("set3")->click();
  EXPECT_TRUE(prompts().messages().isEmpty());
  EXPECT_EQ(db().scalar("SELECT quota FROM animals WHERE bird_name='w9'").toInt(), 0);
  EXPECT_EQ(registerSize(), 4);
}

// A lab's register may keep longer names than a bird row (its table made by another
// program with 16 characters): such a bird cannot be a channel's. Chosen, it is refused
// with a warning and nothing changes: not the page, not the recording control, not the
// bird row. A name of 10 characters is taken.
TEST_F(Animals, ARegisteredNameLongerThanTheBirdRowKeepsIsRefusedAndChangesNothing) {
  db().exec("ALTER TABLE animals MODIFY bird_name char(16) NOT NULL DEFAULT ''");
  db().exec("INSERT INTO animals (bird_name, quota) VALUES ('longname011', 9), ('tenletters', 8)");
  const auto settingsBefore = db().rows("SELECT * FROM settings ORDER BY num");
  const QString shownBefore = form().widget<QLabel>("ID2")->text();
  const QString controlBefore = bird(1)->GetStringValue(5);
  const struct {
    const char* name;
    bool taken;
  } cases[] = {{"longname011", false}, {"tenletters", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts().clear();
    prompts().dialogScripts.push_back([&](QDialog* d) {
      clickBird(static_cast<Tanimals_form*>(d), c.name);
      return int(QDialog::Accepted);
    });
    form().widget<QToolButton>("chang_bird2")->click();
    if (c.taken) {
      EXPECT_TRUE(prompts().messages().isEmpty());
      EXPECT_EQ(birdColumn(1, "bird_ID").toString(), c.name);
      EXPECT_EQ(bird(1)->GetStringValue(5), c.name);
      continue;
    }
    ASSERT_EQ(prompts().messages(),
              QStringList{QString("The bird name \"%1\" has 11 characters; a bird row keeps at most 10. "
                                  "Nothing was changed.").arg(c.name)});
    EXPECT_EQ(prompts().transcript.back().kind, tirra::MsgKind::Warning);
    EXPECT_EQ(db().rows("SELECT * FROM settings ORDER BY num"), settingsBefore);
    EXPECT_EQ(form().widget<QLabel>("ID2")->text(), shownBefore);
    EXPECT_EQ(bird(1)->GetStringValue(5), controlBefore);
    EXPECT_EQ(form().birdNames[1], controlBefore);
  }
}

TEST_F(Animals, CancelOrAnEmptyNameChangesNothing) {
  const auto before = db().rows("SELECT * FROM settings ORDER BY num");
  const QString shownBefore = form().widget<QLabel>("ID5")->text();
  form().widget<QToolButton>("set5")->click();  // unscripted: the window is cancelled
  prompts().dialogScripts.push_back([](QDialog* d) {
    in<QLineEdit>(d, "name")->setText("pp1");
    in<QPushButton>(d, "CancelBtn")->click();
    return d->result();
  });
  form().widget<QToolButton>("set5")->click();
  prompts().dialogScripts.push_back([](QDialog* d) {
    in<QLineEdit>(d, "name")->setText("");
    return int(QDialog::Accepted);
  });
  form().widget<QToolButton>("set5")->click();
  EXPECT_EQ(db().rows("SELECT * FROM settings ORDER BY num"), before);
  EXPECT_EQ(form().widget<QLabel>("ID5")->text(), shownBefore);
  EXPECT_EQ(form().birdNames[4], shownBefore);
  EXPECT_EQ(registerSize(), 3);
}

}  // namespace
