// The timing threads' real-time priorities: a user whose real-time limit is below the
// station's priorities still gets the sound threads above the keys' clock above the
// recording worker, never the worker above the sounds it starts.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/real_time.h"

namespace {

using tirra::kKeyClockPriority;
using tirra::kRecordingWorkerPriority;
using tirra::kSoundThreadPriority;

TEST(RealTimePriority, KeepsTheThreadsInOrderWithinTheUsersLimit) {
  struct Case {
    int highestAllowed;
    int sound, keyClock, worker;  // expected; 0 is an ordinary thread
  };
  const Case cases[] = {
      {99, 20, 10, 5},  // a user allowed all: the station's own priorities
      {20, 20, 10, 5},
      {19, 19, 18, 17},  // one below: the top three places, in order
      {10, 10, 9, 8},
      {5, 5, 4, 3},     // the common audio group limit of some systems
      {3, 3, 2, 1},
      {2, 2, 1, 0},     // no room for the worker: it stays ordinary
      {1, 1, 0, 0},
      {0, 0, 0, 0},     // no real-time at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highestAllowed);
    EXPECT_EQ(tirra::realTimePriorityWithin(kSoundThreadPriority, c.highestAllowed), c.sound);
    EXPECT_EQ(tirra::realTimePriorityWithin(kKeyClockPriority, c.highestAllowed), c.keyClock);
    EXPECT_EQ(tirra::realTimePriorityWithin(kRecordingWorkerPriority, c.highestAllowed),
              c.worker);
  }
}

int fifoPriorityOfThisThread() {
  int policy = 0;
  sched_param p{};
  pthread_getschedparam(pthread_self(), &policy, &p);
  return policy == SCHED_FIFO ? p.sched_priority : 0;
}

struct Got {
  bool ran = false;  // false when the child could not become a limited user
  int sound = -1, keyClock = -1, worker = -1;
};

// Runs in a child process as a user limited to real-time priority `limit`: each thread
// kind asks in turn, from an ordinary thread, and the priorities it got come back through
// a pipe. A privileged user is not bound by the limit, so a root child drops to nobody.
Got prioritiesGotUnderLimit(int limit) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const rlimit l{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_RTPRIO, &l) != 0) _exit(1);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
    int got[3];
    int i = 0;
    for (int wanted : {kSoundThreadPriority, kKeyClockPriority, kRecordingWorkerPriority}) {
      sched_param ordinary{};
      pthread_setschedparam(pthread_self(), SCHED_OTHER, &ordinary);
      const bool asked = tirra::askForRealTime(wanted);
      const int now = fifoPriorityOfThisThread();
      got[i++] = asked == (now > 0) ? now : -2;  // -2: the answer does not say what happened
    }
    const bool sent = write(fds[1], got, sizeof got) == static_cast<ssize_t>(sizeof got);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  int got[3] = {-1, -1, -1};
  const bool read_all = read(fds[0], got, sizeof got) == static_cast<ssize_t>(sizeof got);
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read_all || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {true, got[0], got[1], got[2]};
}

TEST(RealTimePriority, AThreadRefusedItsPriorityTakesItsPlaceWithinTheLimit) {
  struct Case {
    int limit;
    int sound, keyClock, worker;
  };
  // A limit above the machine's own needs a privilege a process may lack (raising a hard
  // limit): such cases are left out and named.
  const Case cases[] = {{5, 5, 4, 3}, {2, 2, 1, 0}};
  std::string leftOut;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Got got = prioritiesGotUnderLimit(c.limit);
    if (!got.ran) {
      leftOut += " " + std::to_string(c.limit);
      continue;
    }
    EXPECT_EQ(got.sound, c.sound);
    EXPECT_EQ(got.keyClock, c.keyClock);
    EXPECT_EQ(got.worker, c.worker);
  }
  if (!leftOut.empty()) GTEST_SKIP() << "this machine cannot set the real-time limits" << leftOut;
}

TEST(RealTimePriority, WithNoRealTimeAllowedEachThreadStaysOrdinaryAndSaysSo) {
  const Got got = prioritiesGotUnderLimit(0);  // lowering a limit needs no privilege
  ASSERT_TRUE(got.ran);
  EXPECT_EQ(got.sound, 0);
  EXPECT_EQ(got.keyClock, 0);
  EXPECT_EQ(got.worker, 0);
}

}  // namespace
