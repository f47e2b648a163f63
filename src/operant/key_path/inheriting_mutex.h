#pragma once
// A recursive mutex whose holder inherits the priority of the threads waiting for it. The
// key clock's thread runs at a real-time priority and the window's at an ordinary one:
// with a plain mutex, a window preempted by a busy machine while it holds the key path's
// lock for a few microseconds would hold the clock back for as long as the machine keeps
// the window waiting. With this one the window runs at the clock's priority until it lets
// go. Usable with std::unique_lock and std::lock_guard.
#include <pthread.h>

namespace tirra::operant {

class InheritingMutex {
 public:
  InheritingMutex() {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&m_, &a);
    pthread_mutexattr_destroy(&a);
  }
  ~InheritingMutex() { pthread_mutex_destroy(&m_); }
  InheritingMutex(const InheritingMutex&) = delete;
  InheritingMutex& operator=(const InheritingMutex&) = delete;

  void lock() { pthread_mutex_lock(&m_); }
  bool try_lock() { return pthread_mutex_trylock(&m_) == 0; }
  void unlock() { pthread_mutex_unlock(&m_); }

 private:
  pthread_mutex_t m_;
};

}  // namespace tirra::operant
