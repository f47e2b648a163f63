#include "platform/off_thread.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace tirra {

void runOffWindowThread(const std::function<void()>& work) {
  std::exception_ptr failure;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  // The finished signal is queued to this thread, so it cannot be missed between start
  // and exec; the check covers work that ended before the loop ran.
  if (!thread->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  thread->wait();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tirra
