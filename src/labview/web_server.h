#pragma once
// tirra-lab's web server: the overview and a bird's page (HTML, CSS and script built into
// the program), the snapshot as JSON, and a bird's counts, sessions and sonograms read
// when asked for. Only GET (and HEAD) is answered; anything else gets 405, and beyond
// loopback a request without the token gets 401.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>

#include "labview/lab_options.h"
#include "labview/snapshot_reader.h"

namespace tirra::labview {

// A file the server serves as it is: its bytes and its content type.
struct StaticFile {
  QByteArray body;
  QByteArray contentType;
};
// Path ("/", "/lab.js", ...) to file.
using StaticFiles = QMap<QString, StaticFile>;

class WebServer {
 public:
  WebServer(const LabOptions& options, SnapshotReader& reader, StaticFiles files);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the address and port; empty when done, else why not.
  QString bind();
  // Serves until stop() (from any thread).
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace tirra::labview
