#include "platform/real_time.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

namespace tirra {

int realTimePriorityWithin(int wanted, int highestAllowed) {
  if (highestAllowed >= kSoundThreadPriority) return wanted;
  int place = 0;  // places below the highest allowed
  if (wanted < kSoundThreadPriority) place = 1;
  if (wanted < kKeyClockPriority) place = 2;
  const int priority = highestAllowed - place;
  return priority >= 1 ? priority : 0;
}

namespace {

bool setFifo(int priority) {
  sched_param p{};
  p.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

int highestAllowedForUser() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return kSoundThreadPriority;
  return static_cast<int>(limit.rlim_cur);
}

}  // namespace

// The wanted priority first (a privileged user is not bound by the limit); when that is
// refused, the thread's place within the user's limit.
bool askForRealTime(int priority) {
  if (setFifo(priority)) return true;
  const int within = realTimePriorityWithin(priority, highestAllowedForUser());
  return within != priority && within > 0 && setFifo(within);
}

void raiseRealTimeOnce(int priority) {
  thread_local bool done = false;
  if (done) return;
  done = true;
  int policy = 0;
  sched_param p{};
  if (pthread_getschedparam(pthread_self(), &policy, &p) != 0 || policy != SCHED_FIFO) return;
  askForRealTime(priority);
}

}  // namespace tirra
