// The window's lab section: included inside class TForm1 (shell/tform1.h), so that this
// concern's handlers and state are declared in its own folder. Types it names are
// declared before the class in tform1.h.
 public:
  // heartbeat (heartbeat_window.cpp): the station and its channels as the lab view shows
  // them, gathered from what the window holds (memory reads only) and appended to the
  // key-peck journal, whose writer puts them in the station's own table `stations`: once
  // the start-up has finished, every labHeartbeatMs, and at the close (closed = 1)
  void startLabReports();       // at the end of the start-up
  void sendHeartbeat();
  void sendClosingHeartbeat();  // at the close, once the rows are saved
  tirra::lab::StationBeat gatherHeartbeat();
  // today's counts (today_counts.cpp): every second the channels' kept recordings, key
  // presses and playbacks, counted by day from the station's start; a newly kept
  // recording's sonogram goes to the lab
  void countLabToday();
  // sonograms for the lab view (lab_sonograms.cpp): the newest kept recording's picture,
  // made and written to `station_sonograms` off the window's thread; not journaled
  void publishSonogram(int c, const QString& keptFile);
  void sonogramPublished(int c, const QString& failure);
  struct LabChannelCounts {
    tirra::lab::DayCount kept, pecks;
    std::array<tirra::lab::DayCount, 2> played;  // the channel's two sessions
    QString lastKept;  // yyyy-MM-dd HH:mm:ss of today's newest kept recording; empty: none
  };
  int labHeartbeatMs = 30000;  // shorter in tests, set before the start
  QTimer* labHeartbeatTimer = nullptr;
  QTimer* labCountTimer = nullptr;
  QString labStarted;
  bool labClosed = false;
  QString labJournalProblem;  // the last failure to keep a heartbeat told
  std::array<LabChannelCounts, 10> labCounts{};
  std::array<bool, 10> labSonogramBusy{};
  std::array<QString, 10> labSonogramNext{};  // kept while one of the channel's is being made
  QString labSonogramProblem;                 // the last failure told; empty after a success
  // One picture at a time, in the order kept; its end waits for the task at work.
  QThreadPool labSonogramPool;
