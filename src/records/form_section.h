// The window's records section: included inside class TForm1 (shell/tform1.h), so that
// this concern's handlers, controls and state are declared in its own folder. Types
// it names are declared before the class in tform1.h.
 public:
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
  bool keypeckIndexChecked = false;  // the date and time index looked for (and added) this run
  void key_trackClick();
  void key_track1Click();
  // activity at a glance (activity_view.cpp)
  void activityClick();    // opens the window and counts
  void refreshActivity();  // counts again for the days chosen
  ActivityWindow* activityWindow = nullptr;
  // birds from the animals register (set_bird.cpp)
  void set1Click(QObject* sender);

  Tanimals_form* animals_form = nullptr;  // the animals window, created at start and reused

 private:
  void connectRecordsHandlers();  // wiring.cpp
