// The window as built: its pages and sub-pages with their captions, every component
// array with its members in order, and designed defaults read back by objectName.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QHash>
#include <gtest/gtest.h>
#include <vector>

#include "recording/component/ztbird.h"
#include "shell/control_families.h"
#include "support/station_fixture.h"
#include "widgets/filelistbox.h"
#include "widgets/numlab.h"
#include "widgets/spinbutton.h"
#include "widgets/radiogroup.h"
#include "widgets/shape.h"

namespace {

// Turns a component array into its object names, slot by slot, so that a plain list comparison
// checks length and order together. An empty slot becomes "<null>" instead of being dereferenced,
// so a gap shows up in the failure text at its own position rather than ending the program.
template <class T, std::size_t N>
QStringList names(const std::array<T*, N>& family) {
  QStringList out;
  for (T* w : family) out << (w ? w->objectName() : QStringLiteral("<null>"));
  return out;
}

// Builds the expected names by putting consecutive numbers into the pattern, from first to first +
// count - 1. For example, "lock%1" with first 0 and count 10 gives lock0 to lock9, while
// "ztBird%1" with first 1 and count 10 gives ztBird1 to ztBird10.
QStringList numbered(const QString& pattern, int first, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << pattern.arg(first + i);
  return out;
}

// The window as built and shown, its component arrays filled, before the first tick runs
// the start-up sequence.
class WindowStructure : public tirra::test::StationTest {
 protected:
  // The base class's start is deliberately not called: the start-up would load database rows into
  // the controls and hide "Please wait", and the designed defaults could no longer be read.
  // Showing the window matters for the visibility checks, because a Qt widget counts as visible
  // only when its window is shown too. The arrays must be filled here because the tests read the
  // controls through them.
  void start() override {
    form().show();
    form().fillComponentArrays();
  }
};

// The six pages of the window, then the station's own "Song feedback".
TEST_F(WindowStructure, SixPagesWithTheirCaptionsMainFirst) {
  QTabWidget* tabs = form().controls;
  // A hard stop, because the loop below dereferences the page at each index and a missing page
  // would be a null pointer.
  ASSERT_EQ(tabs->count(), 7);
  EXPECT_EQ(tabs->tabText(6), "Song feedback");
  const QStringList objects{"TabSheet8", "TabSheet2", "TabSheet5", "devices", "TabSheet9", "TabSheet4"};
  // The doubled ampersand is Qt's way of writing a literal one in a tab caption, where a single
  // one would mark a keyboard shortcut. The text read back still holds both, so the expected
  // caption does as well.
  const QStringList captions{"Main", "Recording", "Playbacks", "Operant devices", "Animals", "Log && options"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tabs->widget(i)->objectName(), objects[i]);
    EXPECT_EQ(tabs->tabText(i), captions[i]);
  }
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(form().windowTitle(), "Tirra Recorder Noll 1.12");
}

TEST_F(WindowStructure, SubPagesCarryTheirCaptions) {
  struct Case {
    const char* page;
    QStringList captions;
  } cases[] = {
      {"TabSheet2", {"Mode", "Trigger parameters", "Gain", "Recording output"}},
      {"TabSheet5", {"settings", "sounds", "sessions", "feedback"}},
      {"devices", {"settings", "operant playbacks", "operant instrumentation"}},
  };
  for (const Case& c : cases) {
    auto* page = form().findChild<QWidget*>(c.page);
    ASSERT_TRUE(page) << c.page;
    // Searched without a name, within the page only, so each page has to contain a tab widget of
    // its own. The assertion before it and the one after keep a missing page or tab widget from
    // being dereferenced.
    auto* sub = page->findChild<QTabWidget*>();
    ASSERT_TRUE(sub) << c.page;
    // Collecting all captions before comparing makes an extra, missing or swapped sub-page fail as
    // one readable difference.
    QStringList shown;
    for (int i = 0; i < sub->count(); ++i) shown << sub->tabText(i);
    EXPECT_EQ(shown, c.captions) << c.page;
  }
  // These four are looked up by object name across the whole window, so this proves that they
  // exist, not which page holds them.
  for (const char* named : {"playback_settings", "playbacks_sounds", "playbacks_sessions", "playbacks_feedback"})
    EXPECT_TRUE(form().findChild<QWidget*>(named)) << named;
}

TEST_F(WindowStructure, EveryComponentArrayHoldsItsMembersInOrder) {
  TForm1& f = form();
  // One row per array: the names found in it against the names expected. The first number matters,
  // because families do not all count from the same one: ztBird1 sits in slot 0 of its array, but
  // so does lock0. Code that turns an object's number into a slot has to subtract 1 in the first
  // case and nothing in the second.
  struct Case {
    const char* array;
    QStringList actual;
    QStringList expected;
  } cases[] = {
      {"birdControls", names(f.birdControls), numbered("ztBird%1", 1, 10)},
      {"activeBoxes", names(f.activeBoxes), numbered("active%1", 1, 10)},
      {"trainButtons", names(f.trainButtons), numbered("train%1", 1, 10)},
      {"sessionTrainButtons", names(f.sessionTrainButtons), numbered("train%1a", 1, 10)},
      {"triggerButtons", names(f.triggerButtons), numbered("trigger%1", 1, 10)},
      {"biofeedbackBoxes", names(f.biofeedbackBoxes), numbered("biofeedback%1", 1, 10)},
      {"feedbackLabels", names(f.feedbackLabels), numbered("feedbackL%1", 1, 10)},
      {"boxShapes", names(f.boxShapes), numbered("Box%1", 1, 10)},
      {"thresholdBars", names(f.thresholdBars), numbered("trckThreshold%1", 1, 10)},
      {"gainBars", names(f.gainBars), numbered("gain%1", 1, 10)},
      {"volumeBars", names(f.volumeBars), numbered("vol%1", 1, 10)},
      {"scalerBars", names(f.scalerBars), numbered("scaler%1", 1, 10)},
      {"scalerLabels", names(f.scalerLabels), numbered("scalerN%1", 1, 10)},
      {"recordedBars", names(f.recordedBars), numbered("recorded%1", 1, 10)},
      {"passivePlayedLabels", names(f.passivePlayedLabels), numbered("passive_played%1", 1, 10)},
      {"playingImages", names(f.playingImages), numbered("playing%1", 1, 10)},
      {"playbackErrorLabels", names(f.playbackErrorLabels), numbered("playback_error%1", 1, 10)},
      {"recPanels", names(f.recPanels), numbered("rec_panel%1", 1, 10)},
      {"channelModeGroups", names(f.channelModeGroups), numbered("channel_mode%1", 1, 10)},
      {"saveEdits", names(f.saveEdits), numbered("save%1", 1, 10)},
      {"tmpSoundEdits", names(f.tmpSoundEdits), numbered("tmpSound%1", 1, 10)},
      {"muteRecordingBoxes", names(f.muteRecordingBoxes), numbered("playback_mute_rec%1", 1, 10)},
      {"toTrainBoxes", names(f.toTrainBoxes), numbered("toTrain%1", 1, 10)},
      {"toStopBoxes", names(f.toStopBoxes), numbered("toStop%1", 1, 10)},
      {"startPickers", names(f.startPickers), numbered("start%1", 1, 10)},
      {"endPickers", names(f.endPickers), numbered("end%1", 1, 10)},
      {"switchQuotaBars", names(f.switchQuotaBars), numbered("switch_quota_Tb%1", 1, 10)},
      {"switchQuotaLabels", names(f.switchQuotaLabels), numbered("switch_quota%1", 1, 10)},
      {"switchListsBoxes", names(f.switchListsBoxes), numbered("switch_lists%1", 1, 10)},
      {"listPanels", names(f.listPanels), numbered("list_%1a", 1, 10)},
      {"lockButtons", names(f.lockButtons), numbered("lock%1", 0, 10)},
      {"sessionLockButtons", names(f.sessionLockButtons), numbered("session_lock%1", 1, 10)},
      {"sessionBoxes", names(f.sessionBoxes), numbered("session%1", 1, 20)},
      {"sessionPanels", names(f.sessionPanels), numbered("session_panel%1", 1, 20)},
      {"passivePanels", names(f.passivePanels), numbered("passive_panel%1", 1, 20)},
      {"sessionStartLabels", names(f.sessionStartLabels), numbered("session_startL%1", 1, 20)},
      {"sessionEndLabels", names(f.sessionEndLabels), numbered("session_endL%1", 1, 20)},
      {"sessionHourButtons", names(f.sessionHourButtons), numbered("session_hours%1", 1, 40)},
      {"sessionMinuteButtons", names(f.sessionMinuteButtons), numbered("session_min%1", 1, 40)},
      {"quotaLabels", names(f.quotaLabels), numbered("quota%1", 1, 20)},
      {"quotaUpDowns", names(f.quotaUpDowns), numbered("quota_UpDown%1", 1, 20)},
      {"enableQuotaBoxes", names(f.enableQuotaBoxes), numbered("enable_quota%1", 1, 20)},
      {"gapLabels", names(f.gapLabels), numbered("gap%1", 1, 20)},
      {"gapUpDowns", names(f.gapUpDowns), numbered("gap_UpDown%1", 1, 20)},
      {"passiveOddsLabels", names(f.passiveOddsLabels), numbered("passive_odds%1", 1, 20)},
      {"passiveOddsUpDowns", names(f.passiveOddsUpDowns), numbered("passive_odds_UpDown%1", 1, 20)},
      {"onsetTimingGroups", names(f.onsetTimingGroups), numbered("onset_timing%1", 1, 20)},
      {"playbackControlCombos", names(f.playbackControlCombos), numbered("session_playback_control%1", 0, 20)},
      {"playbackListCombos", names(f.playbackListCombos), numbered("session_playback_list%1", 0, 20)},
      {"playbackCountLabels", names(f.playbackCountLabels), numbered("Playbacks%1", 1, 20)},
      {"folderEdits", names(f.folderEdits), numbered("playbacks_folder%1", 0, 20)},
      {"inputButtons", names(f.inputButtons), numbered("input%1", 0, 20)},
      {"playButtons", names(f.playButtons), numbered("play%1", 0, 20)},
      {"randomSwitchBoxes", names(f.randomSwitchBoxes), numbered("random_switch%1", 0, 20)},
      {"autoScrollBoxes", names(f.autoScrollBoxes), numbered("auto_scroll%1", 0, 20)},
      {"resetCountsButtons", names(f.resetCountsButtons), numbered("reset_counts%1", 0, 20)},
      {"soundListBoxes", names(f.soundListBoxes), numbered("playbacks_%1", 0, 20)},
      {"songLabels", names(f.songLabels), numbered("song%1", 0, 20)},
      {"playCountLabels", names(f.playCountLabels), numbered("Play_counts%1", 0, 20)},
      {"keyShapes", names(f.keyShapes), numbered("key%1", 1, 20)},
      {"detectShapes", names(f.detectShapes), numbered("detect%1", 1, 20)},
      {"keyEffectBoxes", names(f.keyEffectBoxes), numbered("key_effect%1", 1, 20)},
      {"effectDurationBars", names(f.effectDurationBars), numbered("effect_duration%1", 1, 20)},
      {"effectDelayBars", names(f.effectDelayBars), numbered("effect_delay%1", 1, 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.array;

  // This array mixes two families, so a single numbered pattern cannot describe it. The names
  // alternate as p1, l1, p2, l2 and so on, 80 in all: number n has its p label in slot 2(n - 1)
  // and its l label in the slot after. For n = 40 these are slots 78 and 79.
  QStringList portLines;
  for (int i = 1; i <= 40; ++i) portLines << QString("p%1").arg(i) << QString("l%1").arg(i);
  EXPECT_EQ(names(f.portLineLabels), portLines);
}

// The concerns' tables, checked by what they must be rather than name by name: every slot
// of every array filled exactly once with the control its family names, in order; no
// control in two families; and no further control of a family left out of its array
// (the number after the last, and before the first, names nothing on the window).
TEST_F(WindowStructure, TheConcernsTablesFillEveryArraySlotOnceInOrderAndLeaveNoControlOut) {
  const tirra::shell::ControlFamilies families = form().controlFamilies();
  // Without a lower bound, an empty or badly shortened list would pass, since the loops below
  // would have little or nothing to check.
  ASSERT_GT(families.size(), 60u);
  QHash<QString, std::vector<int>> fills;  // per array, how often each slot was filled
  QHash<QString, QString> familyOf;        // control name -> the array holding it
  for (const tirra::shell::ControlFamily& f : families) {
    // Several entries may fill parts of the same array, so the counts are kept per array name and
    // carried from one entry to the next. The reference stays valid through the inner loop because
    // only familyOf, a different hash, grows there.
    std::vector<int>& filled = fills[f.array];
    if (filled.empty()) filled.assign(static_cast<std::size_t>(f.arraySize), 0);
    // Entries that share an array must agree on its size; the counts were sized by the first of
    // them, and a larger size later would let the index below run past their end.
    ASSERT_EQ(static_cast<int>(filled.size()), f.arraySize) << f.array;
    for (int i = 0; i < f.count; ++i) {
      // An entry can cover its array with gaps: offset 1 and step 2 would reach slots 1, 3, 5 and
      // so on, leaving the even ones to another entry. The slot follows offset and step, while the
      // number in the name simply rises by one from first.
      const int j = f.offset + f.step * i;
      // Must come before the slot is counted or read, as both use j as an index.
      ASSERT_LT(j, f.arraySize) << f.array;
      ++filled[static_cast<std::size_t>(j)];
      const QObject* w = f.slot(j);
      ASSERT_TRUE(w) << f.array << "[" << j << "] is null";
      const QString name = f.pattern.arg(f.first + i);
      EXPECT_EQ(w->objectName(), name) << f.array << "[" << j << "]";
      // Names are remembered across all entries, so a control listed twice is caught even when the
      // two entries belong to different arrays, and the message names both.
      EXPECT_FALSE(familyOf.contains(name)) << name.toStdString() << " is in " << familyOf.value(name).toStdString()
                                            << " and " << f.array;
      familyOf.insert(name, f.array);
    }
    // Looks just outside the entry's numbers. With first 1 and count 10 these are 0 and 11: a
    // control carrying either number would mean the window has gained a member that the entry's
    // count or first number does not cover.
    for (const int outside : {f.first - 1, f.first + f.count})
      EXPECT_FALSE(form().findChild<QObject*>(f.pattern.arg(outside)))
          << f.pattern.arg(outside).toStdString() << " is on the window but not in " << f.array;
  }
  // Judged only after all entries are done, since one array may need several of them. A count of 0
  // is a slot nobody fills, and 2 or more is a slot that entries overwrite.
  for (auto it = fills.cbegin(); it != fills.cend(); ++it)
    for (std::size_t j = 0; j < it.value().size(); ++j)
      EXPECT_EQ(it.value()[j], 1) << it.key().toStdString() << "[" << j << "] filled " << it.value()[j] << " times";
}

TEST_F(WindowStructure, ChannelThreeOwnsItsSessionsListsKeysAndControl) {
  TForm1& f = form();
  // Channels count from 0 here, so the third is 2. Arrays with two slots per channel give it slots
  // 2 * 2 = 4 and 5. The object names then depend on where their family starts: slot 4 is session5
  // and key5, counted from 1, but playbacks_4, counted from 0.
  const int c = 2;
  EXPECT_EQ(f.birdControls[c]->objectName(), "ztBird3");
  EXPECT_EQ(f.sessionBoxes[2 * c]->objectName(), "session5");
  EXPECT_EQ(f.soundListBoxes[2 * c]->objectName(), "playbacks_4");
  EXPECT_EQ(f.soundListBoxes[2 * c + 1]->objectName(), "playbacks_5");
  EXPECT_EQ(f.keyShapes[2 * c]->objectName(), "key5");
  EXPECT_EQ(f.keyShapes[2 * c + 1]->objectName(), "key6");
  // Not to be confused with the list boxes above: these labels are spelled with a capital, have no
  // underscore and count from 1, so the same slot 4 carries a 5.
  EXPECT_EQ(f.playbackCountLabels[2 * c]->objectName(), "Playbacks5");
  // Every bird control sits inside its own channel panel on the Main page.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(f.recPanels[i]->isAncestorOf(f.birdControls[i])) << i;
}

TEST_F(WindowStructure, DesignedDefaultsReadBack) {
  TForm1& f = form();
  auto slider = [&](const char* n) { return f.widget<QSlider>(n); };
  // Limits and value are checked together because a slider forces its value into its range: a
  // wrong limit can also move the value, and seeing all three tells which one is off.
  struct Range {
    const char* name;
    int min, max, value;
  } ranges[] = {
      {"trckThreshold1", 0, 160, 0},    {"gain7", -50, 0, 0},
      {"vol10", 0, 4, 0},               {"scaler4", 0, 100, 10},
      {"pre_thresh_buffer", 0, 5000, 300}, {"minimum_recording_duration", 1, 10, 1},
      {"MaxDur", 1, 1000, 30},          {"SoundDurTb", 0, 5000, 1000},
      {"speed", 10, 5999, 5500},        {"direct_recording_duration", 1, 500, 30},
      {"timer_interval", 1, 300, 100},  {"switch_quota_Tb3", 1, 1000, 100},
      {"feedback_delay2", 0, 100000, 5000}, {"keypeck_Tb", 0, 20000, 0},
      {"NI_device_num", 1, 10, 1},      {"num_ports", 0, 6, 3},
  };
  for (const Range& r : ranges) {
    QSlider* s = slider(r.name);
    EXPECT_EQ(s->minimum(), r.min) << r.name;
    EXPECT_EQ(s->maximum(), r.max) << r.name;
    EXPECT_EQ(s->value(), r.value) << r.name;
  }
  EXPECT_EQ(f.widget<QProgressBar>("recorded5")->maximum(), 5000);

  // Holds push buttons only, as the loop below looks each one up by that type; train2 and display
  // are tool buttons and are checked separately.
  struct Caption {
    const char* name;
    QString text;
  } captions[] = {
      {"btnStartEngine", "Start"}, {"btnStopEngine", "Stop"}, {"save_config", "Save"},
      {"Reset4", "Reset"},         {"options7", "7"},         {"SaveDefault", "Save Default"},
  };
  for (const Caption& c : captions) EXPECT_EQ(f.widget<QPushButton>(c.name)->text(), c.text) << c.name;
  EXPECT_EQ(f.widget<QToolButton>("train2")->text(), "Train");
  EXPECT_EQ(f.widget<QToolButton>("train2")->toolTip(), "start training");
  EXPECT_EQ(f.widget<QPushButton>("Reset4")->toolTip(), "erase pecks");
  EXPECT_EQ(f.widget<QToolButton>("display")->text(), "Wider");
  EXPECT_EQ(f.widget<QCheckBox>("active3")->text(), "Active");
  EXPECT_EQ(f.widget<QLabel>("sessionLb")->text(), "Playbacks");
  // The 34 leading blanks are part of the designed text, so the comparison includes them.
  EXPECT_EQ(f.wait->text(), QString(34, ' ') + "Please wait");
  // Still visible because no start-up has run in this fixture; a start-up that finishes hides it.
  EXPECT_TRUE(f.wait->isVisible());
  EXPECT_EQ(f.widget<NumLab>("thresh1")->value(), 11);
  // MaxDurN holds 30000 while the MaxDur slider in the table above stands at 30, so the two
  // numbers differ by a factor of a thousand and cannot be swapped.
  EXPECT_EQ(f.widget<NumLab>("MaxDurN")->value(), 30000);
  // The designed text, ending in a backslash. A start-up replaces it with the folder from the
  // channel's row, so this value can be seen only before one.
  EXPECT_EQ(f.widget<QLineEdit>("tmpSound2")->text(), "c:\\tirra\\in0\\");
  // The index counts from 0, so the third choice is selected. The caption checked next belongs to
  // the first choice, not to the selected one.
  EXPECT_EQ(f.widget<RadioGroup>("channel_mode6")->itemIndex(), 2);
  EXPECT_EQ(f.widget<RadioGroup>("channel_mode6")->item(0), "Trigger activated");

  // Hidden and disabled at start.
  for (const char* hidden : {"key1", "key20", "playing3", "feedbackL9", "playback_error2"})
    EXPECT_FALSE(f.widget<QWidget>(hidden)->isVisible()) << hidden;
  // With nothing recording, only "Start" can be pressed; the two buttons change places once the
  // engine runs.
  EXPECT_FALSE(f.btnStopEngine->isEnabled());
  EXPECT_TRUE(f.btnStartEngine->isEnabled());
  EXPECT_EQ(f.widget<Shape>("Box1")->brushColor(), QColor(Qt::black));
}

TEST_F(WindowStructure, ShownWindowSitsTopLeftWithColouredBars) {
  TForm1& f = form();
  // A window's position in Qt includes its frame, so it is the frame's corner, not the client
  // area's, that sits at the screen's origin.
  EXPECT_EQ(f.pos(), QPoint(0, 0));
  // The designed client area, as far as the screen has room for it.
  const QSize room = f.screen()->availableGeometry().size() - (f.frameGeometry().size() - f.geometry().size());
  // Each dimension is limited separately. If the screen leaves room for 1280 by 800, for example,
  // the width stays 1040 and the height drops from 838 to 800.
  EXPECT_EQ(f.centralWidget()->size(), QSize(1040, 838).boundedTo(room));
  for (int c = 0; c < 10; ++c) {
    // Compared as text, so the colour has to be written in the style sheet exactly like this,
    // without blanks after the commas.
    EXPECT_TRUE(f.gainBars[c]->styleSheet().contains("rgb(0,0,255)")) << c;
    EXPECT_TRUE(f.thresholdBars[c]->styleSheet().contains("rgb(255,0,0)")) << c;
  }
}

}  // namespace
