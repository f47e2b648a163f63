#pragma once
// The station's main window. It owns every widget, the database components, the eleven
// recording controls and all run-time state. This header is the table of contents: one
// section per concern folder (shell, persistence, recording, training, operant, records),
// each holding that concern's handlers, component arrays and run-time state together.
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
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "operant/daqmx.h"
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
  tirra::shell::ControlFamilies persistenceFamilies();  // controls.cpp
  // tables (tables.cpp)
  bool tableExists(const QString& name);
  void createSettingsTable();
  void createKeyPecksTable();
  void createNidaqTable();
  void createChannelsTable();
  void createAnimalsTable();
  void createSessionsTable();
  void openTables();
  // bird rows (bird_rows.cpp)
  void loadBirdRows();
  void refreshBirdNamesAndAges();
  void refreshAges();
  void hatch1Change(QObject* sender);
  void start1Change(QObject* sender);
  void end1Change(QObject* sender);
  void update_tablesClick();
  // database switch and defaults (database_switch.cpp)
  void listDatabases();
  void change_databaseClick();
  void defaultsClick();
  void restoreDefaults();  // each concern's own, below
  // the settings copy (settings_copy.cpp): the rows of channels, settings, sessions and
  // nidaq as the station holds them, in c:\tirra\settings-copy.json, written whole after
  // the start-up, after every change posted to them (soon, off the window's thread) and
  // on closing; a start with the server away begins from it.
  void keepSettingsCopy();      // after a change: once, soon, off the window's thread
  void writeSettingsCopySoon(); // what keepSettingsCopy leads to
  void writeSettingsCopyNow();  // at once, after any write still under way
  void settingsCopyWritten(const QString& failure);  // a write's end; a failure is told once
  void writeChangesKeptInCopy();  // start-up with the server: what a run without it changed
  void startFromSettingsCopy(const tirra::db::SettingsCopy& copy);
  std::array<tirra::db::Table*, 4> copiedTables();  // channels, current, sessions, NIDAQ
  // a start without the server (server_away.cpp): at the first tick, when the
  // constructor could not connect and nobody can type a login, the tables come from the
  // copy, or (no copy yet) the start-up waits; the server is tried again every 10 s off
  // the window's thread, and once it answers the station goes on with its tables.
  bool readyToStartUp();        // false while the start-up waits for the server
  bool personAtWindow() const;  // a start without --start, on a screen: the "Connect" dialog may ask
  void tryServerAgain();
  void serverProbed(const tirra::db::ProbeResult& result, const tirra::db::ServerLogin& login);
  void backToServer(const tirra::db::ServerLogin& login);
  void tellServerAbsence(tirra::db::Reach reach, const QString& why);

  tirra::db::Reach startReach = tirra::db::Reach::Connected;  // the constructor's connection
  QString startFailure;        // and the server's words when it failed
  bool waitingForServer = false;  // no copy: the start-up waits for the server
  bool serverProbing = false;     // a probe runs
  QString serverAbsenceSaid;      // what was said last of the server's absence
  qint64 serverAbsenceSaidAt = 0; // when (steady ms)
  QTimer serverRetry;             // every 10 s while the station works without the server
  QThreadPool serverProbePool;    // the probes: a connection of their own, a short timeout
  bool settingsCopyReady = false; // the start-up loaded the tables: copies may be written
  QString settingsCopyFailure;    // what was said last of a copy not written
  QTimer settingsCopySoon;        // single shot: one copy after the changes of a handler
  QThreadPool settingsCopyPool;   // one thread: copies land in the order they were taken

  tirra::db::Connection MyConnection1;
  tirra::db::Table current{MyConnection1, "settings", 1000};
  tirra::db::Table NIDAQ{MyConnection1, "nidaq", 50};
  tirra::db::Table keypeckTable{MyConnection1, "key_pecks", 2000};
  tirra::db::Table channels{MyConnection1, "channels", 0};
  tirra::db::Table sessions{MyConnection1, "sessions", 25};
  tirra::db::Query MyQuery1{MyConnection1};
  tirra::db::Command MyCommand1{MyConnection1};
  tirra::db::MarkerFile birdsMarker;

  std::array<QDateEdit*, 10> hatchPickers{};  // hatch1..hatch10 (found with the arrays)
  std::array<QDateEdit*, 10> startPickers{};
  std::array<QDateEdit*, 10> endPickers{};

  // ======== recording (src/recording) ================================================
  // controls (controls.cpp): the families by channel, and the station-wide controls
  tirra::shell::ControlFamilies recordingFamilies();
  void findRecordingControls();
  void prepareEngine();  // the ten bird controls given to the engine, the buttons as stopped
  // station-wide bars (channel_controls.cpp)
  void pre_thresh_bufferChange();
  void minimum_recording_durationChange();
  void MaxDurChange();
  void SoundDurTbChange();
  void speedChange();
  void display_typesClick();
  void direct_recording_durationChange();
  void nameChannels();               // at start-up: letters a..j, names 1..10
  void takeBirdNamesFromChannels();  // the names the controls carry after the bird rows
  void refreshChannelControls();     // the panels' bars and folders from the controls
  void applyRecordingStartValues();  // at start-up, after the training buttons
  // the per-channel bars
  void trckThreshold1Change(QObject* sender);
  void gain1Change(QObject* sender);
  void vol1Change(QObject* sender);
  void scaler1Change(QObject* sender);
  // channel rows (channel_rows.cpp)
  void loadChannelRow(int c);
  void saveChannelRow(int c);
  // Values are written back as they were loaded unless their control was changed since
  // the start-up: a start and a close change no stored value by themselves.
  tirra::db::ColumnValues channelRowValues(int c) const;
  void rememberChannelRowsAsStarted();  // at the end of the start-up
  std::array<QHash<QString, QVariant>, 10> channelRowAsLoaded;
  std::array<QHash<QString, QVariant>, 10> channelRowAsStarted;
  void saveBirdQuota(int c);  // the quota, song_quota and bio_feedback columns of the bird row
  void saveAllChannels();
  void restoreRecordingDefaults();  // names, views, folders, counts (defaults.cpp)
  void SaveDefaultClick();
  void save_configClick();
  // engine start, stop, notifications (engine.cpp)
  void btnStartEngineClick();
  void btnStopEngineClick();
  void checkChannelFolders(int c);
  // A channel whose folders cannot be made is held back while the others record, and is
  // tried again every 30 s of the station's clock (main timer), its folders made then off
  // the window's thread; it records by itself once they can be.
  void retryHeldChannels();
  void heldChannelsLookedAt(const std::vector<std::pair<int, QString>>& problems);
  void ztBird1BirdNotification(QObject* sender, int nEventID);
  void ztBird1BirdMessage(QObject* sender, const QString& text);
  void runRecordingEpochs();  // each tick while recording: simple recording's files
  void endRecordingDay();     // the half-minute work: today's counts start again before midnight
  std::int32_t toggleCount = 9999999;
  bool toggleOn = false;
  void applyRunningButtons();
  void applyStoppedButtons();
  // activation and panel switches (activation.cpp)
  void refreshChannelPanel(int c);
  void options1Click(QObject* sender);
  void active1Click(QObject* sender);
  void channel_mode1Click(QObject* sender);
  void tmpSound1Change(QObject* sender);
  void displayClick();
  void trigger1Click(QObject* sender);
  void statClick();
  // sonograms of the last kept recordings (sonograms.cpp)
  void sonoToggle1Click(QObject* sender);  // waveform or sonogram on the panel
  void watchKeptRecordings();              // a new kept recording renews a shown sonogram
  void showLastKeptSonogram(int c);
  std::array<QToolButton*, 10> sonogramToggles{};
  std::array<tirra::sono::SonogramView*, 10> sonogramViews{};
  std::array<std::int64_t, 10> sonogramKeptSeen{};
  std::array<bool, 10> sonogramBusy{};
  QTimer sonogramWatch;       // looks for new kept recordings once a second
  // Reads and transforms recordings. Its tasks answer the views, which (children of
  // the window) outlive every member: the pool's end waits for its tasks first.
  QThreadPool sonogramPool;

  bool engineRunning = false;
  bool activationEnabled = false;
  bool channelControlsLoaded = false;
  std::array<std::int32_t, 10> recordingsToday{};
  std::array<QString, 10> birdNames;
  std::array<bool, 10> channelRowLoaded{};  // channel c's rows have reached its controls
  bool folderError = false;
  std::array<QString, 10> folderTrouble;  // why channel c's folders cannot be made; empty: none
  bool startingUnattended = false;        // --start is pressing "Start": nothing may wait for a person
  QDateTime nextFolderRetry;
  bool folderRetryBusy = false;
  QThreadPool folderPool;  // makes held channels' folders; waits for its task before the window goes
  QString activationCaption = QStringLiteral("Active");  // the caption the refresh composed last
  bool minimumDurationFirstCall = true;  // the first change of the post-threshold bar is ignored

  TztBirdEngine* ztBirdEngine1 = nullptr;
  std::array<QSlider*, 10> thresholdBars{};
  std::array<QSlider*, 10> gainBars{};
  std::array<TztBird*, 10> birdControls{};
  std::array<QCheckBox*, 10> activeBoxes{};
  std::array<QSlider*, 10> volumeBars{};
  std::array<QSlider*, 10> scalerBars{};
  std::array<NumLab*, 10> scalerLabels{};
  std::array<QProgressBar*, 10> recordedBars{};
  std::array<QFrame*, 10> recPanels{};
  std::array<RadioGroup*, 10> channelModeGroups{};
  std::array<QLineEdit*, 10> saveEdits{};
  std::array<QLineEdit*, 10> tmpSoundEdits{};
  std::array<QCheckBox*, 10> toTrainBoxes{};
  std::array<QCheckBox*, 10> toStopBoxes{};
  QPushButton* btnStartEngine = nullptr;
  QPushButton* btnStopEngine = nullptr;
  QPushButton* save_config = nullptr;
  QPushButton* SaveDefault = nullptr;
  QPushButton* loadConfig = nullptr;
  QToolButton* display = nullptr;
  QToolButton* stat = nullptr;
  QSlider* direct_recording_duration = nullptr;
  NumLab* direct_recording_duration_val = nullptr;
  QSlider* pre_thresh_buffer = nullptr;
  NumLab* pre_thresh_buffer_val = nullptr;
  QSlider* minimum_recording_duration = nullptr;
  NumLab* duration = nullptr;
  QSlider* MaxDur = nullptr;
  NumLab* MaxDurN = nullptr;
  QSlider* SoundDurTb = nullptr;
  NumLab* peaksN = nullptr;
  QSlider* speed = nullptr;
  RadioGroup* display_types = nullptr;

  // ======== training (src/training) ==================================================
  // Window-free rules live in training/rules (library tirra_training_rules); these
  // handlers read the controls, call the rules and paint the result.
  // controls (controls.cpp): the families by channel, session and list, and the rest
  tirra::shell::ControlFamilies trainingFamilies();
  void findTrainingControls();
  // session model and schedule (schedule.cpp)
  void evaluateChannel(int c);
  void loadTrainingButtons();  // the Train buttons from the bird rows, then each channel evaluated
  void evaluateSession(int s);
  void startSession(int s);
  bool inWindow(int s) const;
  bool nightTime() const;         // by the lights-on and lights-off hours shown
  void lightsWork();              // the half-minute work's lights step: night or day
  void lights_onCtrlUpClick();
  void lights_onCtrlDownClick();
  void lights_offCtrlUpClick();
  void lights_offCtrlDownClick();
  // session storage (session_storage.cpp)
  void loadSession(int s);
  void saveSession(int s);
  void saveAllSessions();
  void restoreTrainingDefaults();  // every session off, with the default trigger and values (defaults.cpp)
  // session editor (session_editor.cpp)
  void enableSession(int s);
  void session_min1UpClick(QObject* sender);
  void session_min1DownClick(QObject* sender);
  void session_hours1UpClick(QObject* sender);
  void session_hours1DownClick(QObject* sender);
  void session1Click(QObject* sender);
  void session_playback_control0Change(QObject* sender);
  void session_playback_list0Change(QObject* sender);
  void onset_timing1Click(QObject* sender);
  void session_lock2Click(QObject* sender);
  void applySessionLock(int c);
  void keepListChoiceTriggersFixed();  // after the channels' load frees the controls
  void showSessionTimes(int s);  // the start and end labels and the window in words
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  // sound lists (sound_lists.cpp)
  int chooseList(int s) const;
  void advanceSound(int l);
  void swapChannelLists(int k);
  void playSoundManually(int l);
  void applyPlaybackLock(int c);
  // a session's playback once its tick decided to play (session_playback.cpp): the next
  // sound of its list played and counted; what played, for the log row, or nothing
  struct SessionSound {
    int keyCode = 0;   // 0 passive, 1 or 2 the key, -1 both keys
    QString fileName;  // as the row names it
  };
  std::optional<SessionSound> playSessionSound(int s, const tirra::training::TickDecision& d,
                                               const tirra::training::KeyTickState& key1,
                                               const tirra::training::KeyTickState& key2);
  void play0Click(QObject* sender);
  void lock0Click(QObject* sender);
  void input0Click(QObject* sender);
  void playbacks_0Click(QObject* sender);
  void playbacks_folder0KeyUp(QObject* sender);
  void reset_counts0Click(QObject* sender);
  void switch_quota_Tb1Change(QObject* sender);
  void modeClick();
  void Update_listsClick();
  // Train, Reset, quota, gap and odds (playback_settings.cpp)
  void train1Click(QObject* sender);
  void Reset1Click(QObject* sender);
  void enable_quota1Click(QObject* sender);
  void quota_UpDown1Changing(QObject* sender);
  void gap_UpDown1Changing(QObject* sender);
  void passive_odds_UpDown1Changing(QObject* sender);
  // training display: summary and explanations (training_display.cpp)
  void showChannelSummary(int c);
  void Box1MouseDown(QObject* sender);
  void Playbacks2MouseDown();
  void passive_played1MouseDown();
  void playing1Click();
  void recorded1MouseDown();
  void help_keysClick();

  std::int32_t sessionStartCount = 0;
  bool nightSinceLastDay = false;  // the half-minute work saw the night: a new day is due
  std::array<SessionRecord, 20> sessionRecords{};
  std::array<bool, 20> sessionLoaded{};  // session s was read from its row (else never saved)

  std::array<QToolButton*, 10> trainButtons{};
  std::array<QToolButton*, 10> sessionTrainButtons{};
  std::array<Shape*, 10> boxShapes{};
  std::array<NumLab*, 10> passivePlayedLabels{};
  std::array<QLabel*, 10> playingImages{};
  std::array<QLabel*, 10> playbackErrorLabels{};
  std::array<QCheckBox*, 10> muteRecordingBoxes{};
  std::array<QSlider*, 10> switchQuotaBars{};
  std::array<NumLab*, 10> switchQuotaLabels{};
  std::array<QCheckBox*, 10> switchListsBoxes{};
  std::array<QFrame*, 10> listPanels{};
  std::array<QToolButton*, 10> lockButtons{};
  std::array<QToolButton*, 10> sessionLockButtons{};
  std::array<QCheckBox*, 20> sessionBoxes{};
  std::array<QFrame*, 20> sessionPanels{};
  std::array<QFrame*, 20> passivePanels{};
  std::array<QLabel*, 20> sessionStartLabels{};
  std::array<QLabel*, 20> sessionEndLabels{};
  std::array<QLabel*, 20> sessionWindowLabels{};  // the window in words ("..., overnight")
  std::array<SpinButton*, 40> sessionHourButtons{};
  std::array<SpinButton*, 40> sessionMinuteButtons{};
  std::array<NumLab*, 20> quotaLabels{};
  std::array<UpDown*, 20> quotaUpDowns{};
  std::array<QCheckBox*, 20> enableQuotaBoxes{};
  std::array<NumLab*, 20> gapLabels{};
  std::array<UpDown*, 20> gapUpDowns{};
  std::array<NumLab*, 20> passiveOddsLabels{};
  std::array<UpDown*, 20> passiveOddsUpDowns{};
  std::array<RadioGroup*, 20> onsetTimingGroups{};
  std::array<QComboBox*, 20> playbackControlCombos{};
  std::array<QComboBox*, 20> playbackListCombos{};
  std::array<NumLab*, 20> playbackCountLabels{};
  std::array<QLineEdit*, 20> folderEdits{};
  std::array<QPushButton*, 20> inputButtons{};
  std::array<QPushButton*, 20> playButtons{};
  std::array<QCheckBox*, 20> randomSwitchBoxes{};
  std::array<QCheckBox*, 20> autoScrollBoxes{};
  std::array<QPushButton*, 20> resetCountsButtons{};
  std::array<FileListBox*, 20> soundListBoxes{};
  std::array<QLabel*, 20> songLabels{};
  std::array<NumLab*, 20> playCountLabels{};
  std::array<tirra::training::RefusedSounds, 20> refusedSoundsTold;  // named once per reading
  QLabel* sessionLb = nullptr;
  NumLab* lightsOn = nullptr;
  NumLab* lightsOff = nullptr;
  QCheckBox* dont_train_at_night = nullptr;

  // ======== operant (src/operant) ====================================================
  // controls (controls.cpp): the families by channel, key and wiring slot, and the card's
  tirra::shell::ControlFamilies operantFamilies();
  void findOperantControls();
  // digital input (key_inputs.cpp)
  void setUpKeyTasks();
  void readKeysForTick();  // each tick, while the card is on
  void readKeyLines();
  void showDetectorStates();
  void stopKeyTasks();
  void NIcard_existsClick();
  void NI_device_numChange();
  void num_portsChange();
  void port0Click();
  // key line assignment (key_lines.cpp)
  void loadKeyLines();
  void saveKeyLines();
  void p1sDownClick(QObject* sender);
  void p1sUpClick(QObject* sender);
  void l1sDownClick(QObject* sender);
  void l1sUpClick(QObject* sender);
  void restoreOperantDefaults();  // the card's device number
  int keyLevel(int k) const;  // the level byte of key k's detector (released when unwired)
  // the per-session tick and the key-peck log (session_tick.cpp)
  void runSessionTicks();  // each tick while recording
  void runSessionTick(int s);
  void logKeyPeck(const QString& bird, int key, const QString& song, const QString& date, const QString& time);
  // Key-peck rows go through a journal file and are written by its own writer, so that
  // a slow or absent server never holds a tick and no row is lost; opened at the end of
  // the start-up (rows an earlier run left waiting go to the server then), else at the
  // first row.
  tirra::operant::KeyPeckJournal& keypeckJournal();
  void openKeyPeckJournal();  // at start-up: a journal that cannot open is reported
  std::unique_ptr<tirra::operant::KeyPeckJournal> keypeckJournal_;
  // the key shapes' help (key_help.cpp)
  void key2MouseDown();
  // vocal feedback (vocal_feedback.cpp)
  void loadVocalFeedbackSwitches();  // at start-up, from the bird rows
  void biofeedback1Click(QObject* sender);
  void feedback_delay1Change(QObject* sender);
  // the operant-instrumentation page: shown, not acted on (instrumentation.cpp)
  void enable_operantClick();
  void effect_duration1Change(QObject* sender);
  void effect_delay1Change(QObject* sender);
  void gonogo_threshChange();
  void passive_durationChange();
  void passive_delayChange();

  std::int32_t daqDevice = 0;
  std::array<KeyInput, 20> keyInputs{};
  PortLevels portLines;  // released until a read says otherwise
  std::array<tirra::daqmx::TaskHandle, 3> keyTasks{};
  std::int32_t sampsPerChanRead = 0;
  std::int32_t numBytesPerSamp = 0;

  QTimer* biofeedbacktimer = nullptr;
  std::array<QToolButton*, 10> triggerButtons{};
  std::array<QCheckBox*, 10> biofeedbackBoxes{};
  std::array<QLabel*, 10> feedbackLabels{};
  std::array<QSlider*, 10> feedbackDelayBars{};
  std::array<NumLab*, 10> delayLabels{};
  std::array<Shape*, 20> keyShapes{};
  std::array<Shape*, 20> detectShapes{};
  std::array<QCheckBox*, 20> keyEffectBoxes{};
  std::array<QSlider*, 20> effectDurationBars{};
  std::array<QSlider*, 20> effectDelayBars{};
  std::array<NumLab*, 20> effectDurationLabels{};
  std::array<NumLab*, 20> effectDelayLabels{};
  std::array<NumLab*, 80> portLineLabels{};
  QCheckBox* NIcard_exists = nullptr;
  // Read by every session tick: found once, as a search by name walks the whole window.
  QCheckBox* let_go_of_key = nullptr;
  QCheckBox* key_track = nullptr;
  QSlider* NI_device_num = nullptr;
  NumLab* NInum = nullptr;
  QSlider* num_ports = nullptr;
  NumLab* num_portsVal = nullptr;
  QFrame* NI_panel = nullptr;
  QWidget* devices = nullptr;

  // ======== records (src/records) ====================================================
  // key-peck log view (keypeck_view.cpp)
  void BitBtn6Click();
  void ToExelClick();
  void empty_tableClick();
  void keypeck_TbChange();
  // The grid is read only while it is on screen: when it comes into view, when the
  // journal logs rows or writes them to the server, and every few seconds for rows
  // other programs add. One read at a time; what is asked for during a read is read
  // once after it.
  void refreshKeypeckGrid();      // reads the newest rows within the limit, when on screen
  void keepKeypeckGridCurrent();  // the same, a failure told in System Messages (once)
  void followNewKeypeckRows();    // rows were logged or reached the server
  void followKeypeckGrid();       // wiring: the grid's showing and hiding, the timers
  QTimer keypeckRefresh;      // single shot: refreshes the grid once the limit slider rests
  // Owned by the grid's show-and-hide watcher (keypeck_view.cpp).
  QTimer* keypeckFollow = nullptr;  // single shot: a read for new rows, at most one waiting
  QTimer* keypeckPoll = nullptr;    // while the grid is on screen: rows of other programs
  bool keypeckReading = false;    // a read runs (its event loop turns meanwhile)
  bool keypeckReadAgain = false;  // asked for during that read: one more follows
  QString keypeckReadFailure;     // what System Messages last said of a failed read
  void key_trackClick();
  void key_track1Click();
  // activity at a glance (activity_view.cpp)
  void activityClick();    // opens the window and counts
  void refreshActivity();  // counts again for the days chosen
  ActivityWindow* activityWindow = nullptr;
  // birds from the animals register (set_bird.cpp)
  void set1Click(QObject* sender);

  Tanimals_form* animals_form = nullptr;  // the animals window, created at start and reused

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
  void connectPersistenceHandlers();
  void connectRecordingHandlers();
  void connectTrainingHandlers();
  void connectOperantHandlers();
  void connectRecordsHandlers();
  void readPropertiesAndConnect();
  bool formShown_ = false;
  bool closing_ = false;
};

#include "shell/tform1_widget.h"
