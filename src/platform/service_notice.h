#pragma once
// Tells a service manager that the station is ready: when the station runs as a service
// that waits for readiness (a systemd unit of Type=notify sets NOTIFY_SOCKET), it sends
// "READY=1" to that socket once the start-up has finished, so that whatever is ordered
// after the station (a watchdog, a second program) starts only then. Without
// NOTIFY_SOCKET nothing happens.
namespace tirra {

// Returns true when a notice was sent.
bool announceReady();

}  // namespace tirra
