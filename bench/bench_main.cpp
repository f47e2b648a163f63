// main() of every benchmark program: see bench_main.h.
#include "bench_main.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "support/buildenv.h"

// Drives one benchmark program from its Program description, skipping empty hooks. The same argc
// and argv pass through set-up, application and benchmark library, each taking out its own
// options.
int main(int argc, char** argv) {
  using tirra::bench::Program;
  tirra::test::applyBuildEnvironment();
  const Program program = tirra::bench::program();
  // Qt picks its platform while the QApplication is constructed, so the default has to be in the
  // environment before that.
  if (program.app == Program::App::Widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (program.setUp) {
    if (const int status = program.setUp(argc, argv)) return status;
  }
  std::unique_ptr<QCoreApplication> app;
  // makeApp wins over app, though app alone decides the offscreen default above.
  if (program.makeApp)
    app = program.makeApp(argc, argv);
  else if (program.app == Program::App::Widgets)
    app = std::make_unique<QApplication>(argc, argv);
  else if (program.app == Program::App::Core)
    app = std::make_unique<QCoreApplication>(argc, argv);
  if (program.start) {
    if (const int status = program.start()) return status;
  }
  benchmark::Initialize(&argc, argv);
  int status = 1;
  // Initialize has removed the library's own flags, so any argument still left leaves status at 1;
  // takeDown runs either way.
  if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    status = 0;
  }
  if (program.takeDown) program.takeDown();
  return status;
}
