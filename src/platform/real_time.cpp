#include "platform/real_time.h"

#include <pthread.h>
#include <sched.h>

namespace tirra {

bool askForRealTime(int priority) {
  sched_param p{};
  p.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
}

void raiseRealTimeOnce(int priority) {
  thread_local bool done = false;
  if (done) return;
  done = true;
  int policy = 0;
  sched_param p{};
  if (pthread_getschedparam(pthread_self(), &policy, &p) != 0 || policy != SCHED_FIFO) return;
  p.sched_priority = priority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

}  // namespace tirra
