// The window's training section: included inside class TForm1 (shell/tform1.h), so that
// this concern's handlers, controls and state are declared in its own folder. Types
// it names are declared before the class in tform1.h.
 public:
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
  bool inWindow(int s);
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
  // Has the engine decode ahead the sounds list l plays next (after each reading of the
  // list and each move of its selection), so that a playback reads no file.
  void decodeListAhead(int l);
  void soundListRead(QObject* sender);
  void swapChannelLists(int k);
  void playSoundManually(int l);
  void applyPlaybackLock(int c);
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
  // The sessions (their records, as the key path's ticks and the window share them) are
  // in the key path's state: training()->sessions.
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
  QLabel* sessionLb = nullptr;
  NumLab* lightsOn = nullptr;
  NumLab* lightsOff = nullptr;
  QCheckBox* dont_train_at_night = nullptr;

 private:
  void connectTrainingHandlers();  // wiring.cpp
