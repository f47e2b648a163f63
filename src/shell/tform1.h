#pragma once
// The station's main window. It owns every widget, the database components, the eleven
// recording controls and all run-time state. This header is the table of contents: the
// shell's own section here, then one section per concern folder (persistence/window,
// recording, training, operant, records, health, lab), each in that folder's
// form_section.h and holding the concern's handlers, component arrays and run-time state
// together.
// The member functions live in their concern's folder, which also wires them
// (connect<Concern>Handlers) and builds them (target_sources in its CMakeLists.txt).
#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QVariant>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "operant/daqmx.h"
#include "operant/key_path/key_clock.h"
#include "operant/key_path/key_path.h"
#include "health/alert_runner.h"
#include "health/health_monitor.h"
#include "lab/rows/day_count.h"
#include "lab/rows/heartbeat.h"
#include "feedback/rules/feedback_plan.h"
#include "recording/component/channel_listener.h"
#include "recording/component/feedback_arm.h"
#include "training/rules/key_input.h"
#include "persistence/dataaccess.h"
#include "persistence/schema.h"
#include "platform/tick_pacer.h"
#include "shell/control_families.h"
#include "training/rules/playback_rules.h"
#include "training/rules/session_record.h"
#include "training/sound_lists.h"

class ActivityWindow;
namespace tirra::sono {
class SonogramView;
}
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTabWidget;
class QTableWidget;
class QToolButton;
class FileListBox;
class NumLab;
class RadioGroup;
class Shape;
class SpinButton;
class TztBird;
class TztBirdEngine;
class UpDown;
class Tanimals_form;
namespace tirra::operant {
class KeyPeckJournal;
}

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the window, reads the properties file "c:/tirra/db.properties" and connects.
  // A missing file or key raises ConfigError (the program ends with code 2 or 4).
  TForm1();
  ~TForm1() override;

  template <class W>
  W* widget(const QString& name) const;  // a widget by its design name; throws when absent

  // ======== shell (src/shell) ========================================================
  // lifecycle (lifecycle.cpp)
  void FormShow();
  void FormCloseQuery();
  void ExitClick();
  // deferred initialisation (deferred_init.cpp): the start-up's order; each step is its
  // concern's
  void deferredInitialise();
  // the component arrays (component_arrays.cpp): every concern's families, filled at
  // the start-up
  tirra::shell::ControlFamilies controlFamilies();
  void fillComponentArrays();
  void loadSessionsAndChannels();
  // main timer (main_timer.cpp)
  void mainTimerFired();  // runs the ticks that fell due since the timer last fired
  void Timer1Timer();     // one tick
  void timer_intervalChange();
  int tickRate() const;  // T = 1000 div the timer interval
  bool startWhenReady = false;  // --start: press "Start" once the start-up has finished
  // System Messages (system_messages.cpp): what the station tells the engineer beyond
  // message boxes, one line each, stamped with the date and time.
  void systemMessage(const QString& text);
  void resetLightsClick();  // "Clear" empties the list
  void folderFieldChanged(QObject* sender);  // its hint names the local folder (folder_notes.cpp)
  // the three "Help" links (help_links.cpp): the manual at the link's section
  void LinkLabel1LinkClick(QObject* sender, const QString& link);

  QString dateText;
  QString timeText;
  std::int32_t clockHour = 0;
  std::int32_t clockMinute = 0;
  // main timer counters
  bool firstTick = true;
  std::uint64_t ticksRun = 0;  // every tick since the window was built; never reset
  tirra::TickPacer tickPacer;
  std::int32_t tickCount = 0;
  std::int32_t halfMinuteCount = 0;

  QTimer* Timer1 = nullptr;
  QTabWidget* controls = nullptr;
  QLabel* wait = nullptr;
  QLabel* Label1 = nullptr;
  QSlider* timer_interval = nullptr;
  NumLab* timer_val = nullptr;
  QPlainTextEdit* messages = nullptr;

  // ======== persistence (src/persistence/window) =====================================
#include "persistence/window/form_section.h"

  // ======== recording (src/recording) ================================================
#include "recording/form_section.h"

  // ======== training (src/training) ==================================================
#include "training/form_section.h"

  // ======== operant (src/operant) ====================================================
#include "operant/form_section.h"

  // ======== records (src/records) ====================================================
#include "records/form_section.h"

  // ======== health (src/health) ======================================================
#include "health/form_section.h"

  // ======== lab (src/lab) ============================================================
#include "lab/form_section.h"

  // ======== song feedback (src/feedback) =============================================
#include "feedback/form_section.h"

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildWindow();
  void findSingleControls();
  // Wiring: connectHandlers calls each concern's own (shell/form_connect.cpp, and the
  // wiring.cpp of each concern folder).
  void connectHandlers();
  void connectShellHandlers();
  void readPropertiesAndConnect();
  bool formShown_ = false;
  bool closing_ = false;
};

#include "shell/tform1_widget.h"
