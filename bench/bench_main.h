#pragma once
// The one main() of every benchmark program (bench_main.cpp). It puts the build's facts
// into the environment (tirra::test::applyBuildEnvironment: the test server's folder, the
// stand-in card, the programs), runs the program's set-up, makes the application object
// the benchmarks need, runs the program's start, the benchmarks (unknown arguments end it with exit code 1) and
// then the program's take-down. A program says what it needs by defining
// tirra::bench::program().
#include <QCoreApplication>

#include <functional>
#include <memory>

namespace tirra::bench {

struct Program {
  // The application object: none, a QCoreApplication, or a QApplication (offscreen unless
  // QT_QPA_PLATFORM names another platform).
  enum class App { None, Core, Widgets };
  App app = App::None;
  // Before the application object is made, with the program's arguments (take out its own
  // here): sound devices, keys, files. A non-zero value ends the program with that code.
  std::function<int(int& argc, char** argv)> setUp = {};
  // After the application object is made, before the benchmarks. Non-zero: as setUp.
  std::function<int()> start = {};
  // Makes the application object instead (a QApplication of the program's own kind).
  std::function<std::unique_ptr<QCoreApplication>(int& argc, char** argv)> makeApp = {};
  // After the benchmarks, before the application object goes.
  std::function<void()> takeDown = {};
};

// Defined by each benchmark program.
Program program();

}  // namespace tirra::bench
