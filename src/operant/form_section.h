// The window's operant section: included inside class TForm1 (shell/tform1.h), so that
// this concern's handlers, controls and state are declared in its own folder. Types
// it names are declared before the class in tform1.h.
 public:
  // controls (controls.cpp): the families by channel, key and wiring slot, and the card's
  tirra::shell::ControlFamilies operantFamilies();
  void findOperantControls();
  // digital input (key_inputs.cpp): the card's tasks, set up and stopped here, are read by
  // the key path's ticks
  void setUpKeyTasks();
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
  int keyLevel(int k);  // the level byte of key k's detector (released when unwired)
  // the key path (key_path_window.cpp): the keys read, the sessions' ticks and their
  // playbacks run on the key clock's thread while the main timer runs, and in the main
  // timer's tick when it is run by hand; the window writes its settings in and shows what
  // the ticks changed
  tirra::operant::KeyPath::Access training() { return keyPath.lock(); }
  void connectKeyPath();      // the outlets and the lists, once the component arrays are filled
  void feedKeyPath();         // the window's settings the ticks obey, at every window tick
  void showKeyPath();         // what the ticks changed, at every window tick
  void listChanged(int l);    // list l's files or selection changed on screen
  void startKeyClock();       // with the main timer's interval
  void stopKeyClock();
  bool keyClockRunning() const { return keyClock && keyClock->running(); }
  tirra::operant::KeyPath keyPath;
  std::unique_ptr<tirra::operant::KeyClock> keyClock;
  std::array<bool, 20> listsChanged{};  // written into the key path at the next window tick
  bool showingKeyPath = false;          // the window follows the ticks: its changes are not news
  // the key-peck log (session_tick.cpp)
  void logKeyPeck(const QString& bird, int key, const QString& song, const QString& date, const QString& time);
  // Key-peck rows go through a journal file and are written by its own writer, so that
  // a slow or absent server never holds a tick and no row is lost; opened at the end of
  // the start-up (rows an earlier run left waiting go to the server then), else at the
  // first row.
  tirra::operant::KeyPeckJournal& keypeckJournal();
  void openKeyPeckJournal();  // at start-up: a journal that cannot open is reported
  std::unique_ptr<tirra::operant::KeyPeckJournal> keypeckJournal_;
  std::atomic<tirra::operant::KeyPeckJournal*> journalForTicks{nullptr};  // keypeckJournal_, once made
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

 private:
  void connectOperantHandlers();  // wiring.cpp
