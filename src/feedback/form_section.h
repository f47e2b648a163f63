// The window's song-feedback section: included inside class TForm1 (shell/tform1.h), so
// that this concern's handlers and state are declared in its own folder. Types it names
// are declared before the class in tform1.h.
 public:
  // page (feedback_page.cpp): "Song feedback", the station's own page after the six:
  // per channel whether it answers, its target (made in the target editor on a kept
  // recording's sonogram), threshold, refractory time, catch share, the answer (noise or
  // a WAV file), its hours or only in sessions; and what the channel answered today
  void addFeedbackPage();
  void showFeedbackPlan(int c);
  tirra::feedback::FeedbackPlan feedbackPlanShown(int c) const;
  void showFeedbackToday(int c);
  // target (feedback_target.cpp): the target editor for a channel, on its last kept
  // recordings; the target chosen is shown on the row, in effect once saved
  void openTargetEditor(int c);
  QStringList keptRecordingsOf(int c, int newest) const;
  // plans (feedback_plans.cpp): kept per station and channel in the station's own table
  // feedback_targets; "Save" checks each plan and arms the channels at once
  void loadFeedbackPlans();  // at the start-up
  void saveFeedbackPlans();
  void armFeedback(int c);
  // answers (feedback_answers.cpp): every match (answered or a catch) becomes a
  // feedback_events row through the key-peck journal; every second each armed channel is
  // opened or closed by its hours or sessions
  void startFeedbackGate();  // at the end of the start-up
  void gateFeedback();
  void feedbackMatched(TztBird* sender, const tirra::rec::FeedbackEvent& event);
  // every playback of a channel whose input is open, as its microphone heard it: a
  // playback_arrivals row through the journal
  void playbackArrived(TztBird* sender, const tirra::rec::PlaybackArrival& arrival);
  struct FeedbackToday {
    QDate day;
    int matches = 0, answered = 0, catches = 0;
    std::vector<double> delaysMs;  // today's answered matches
    std::vector<double> arrivalsMs;  // ... and those the microphone heard: target's end to arrival
  };
  std::array<tirra::feedback::FeedbackPlan, 10> feedbackPlans{};
  std::array<tirra::feedback::FeedbackPlan, 10> feedbackDrafts{};  // targets chosen, not yet saved
  std::array<FeedbackToday, 10> feedbackToday{};
  std::array<QString, 10> feedbackProblems{};  // why a channel's plan is not armed
  QTimer* feedbackGateTimer = nullptr;
