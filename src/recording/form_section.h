// The window's recording section: included inside class TForm1 (shell/tform1.h), so that
// this concern's handlers, controls and state are declared in its own folder. Types
// it names are declared before the class in tform1.h.
 public:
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
  // the output period of each channel's setup dialog, in the station's own table
  // channel_outputs (output_periods.cpp): read after the channel rows, saved with them
  void loadOutputPeriods();
  void saveOutputPeriod(int c);
  std::array<std::int32_t, 10> storedOutputPeriods{};  // as the table holds them (0: none)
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

 private:
  void connectRecordingHandlers();  // wiring.cpp
