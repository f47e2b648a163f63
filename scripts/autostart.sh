#!/usr/bin/env bash
# Starts the station at login, recording (--start), and starts it again when it dies.
#   bash scripts/autostart.sh install   set it up for the user running this
#   bash scripts/autostart.sh remove    undo it
#   bash scripts/autostart.sh status    say what is set up
# Where a systemd user session runs, this is a user unit (tirra-recorder.service, restarted
# 10 s after a failure); elsewhere an XDG autostart entry (~/.config/autostart) whose
# command starts the station again 10 s after a failure. TIRRA_AUTOSTART=systemd or
# TIRRA_AUTOSTART=xdg chooses one. The station is the one built in this tree (bash
# scripts/run.sh builds it; TIRRA_BUILD_DIR names another build folder); the display and
# the station's settings (DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, TIRRA_DRIVE_*,
# TIRRA_DAQMX_LIBRARY, TIRRA_DAQSIM_STATE) are taken as they are when "install" runs.
#   bash scripts/autostart.sh run       what the autostart entry runs (internal)
# The lab view (tirra-lab, the lab's stations in a browser) has its own systemd user unit,
# tirra-lab.service, restarted 10 s after a failure:
#   bash scripts/autostart.sh install-lab   start it with the user's session (build it first:
#                                           bash scripts/lab.sh)
#   bash scripts/autostart.sh remove-lab    undo it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
config=${XDG_CONFIG_HOME:-$HOME/.config}
unit_name=tirra-recorder.service
unit="$config/systemd/user/$unit_name"
wants="$config/systemd/user/default.target.wants/$unit_name"
entry="$config/autostart/tirra-recorder.desktop"
station="${TIRRA_BUILD_DIR:-$root/build}/src/shell/tirra-recorder"

lab_unit_name=tirra-lab.service
lab_unit="$config/systemd/user/$lab_unit_name"
lab_wants="$config/systemd/user/default.target.wants/$lab_unit_name"
lab="${TIRRA_BUILD_DIR:-$root/build}/src/labview/tirra-lab"

user_manager() { command -v systemctl >/dev/null && systemctl --user show-environment >/dev/null 2>&1; }

kind() {
  case "${TIRRA_AUTOSTART:-}" in
    systemd | xdg) echo "$TIRRA_AUTOSTART" ;;
    "") if user_manager; then echo systemd; else echo xdg; fi ;;
    *) echo "$0: TIRRA_AUTOSTART must be systemd or xdg" >&2; exit 2 ;;
  esac
}

# The environment the station is to find, one NAME=value per line.
station_environment() {
  echo "DISPLAY=${DISPLAY:-:0}"
  env | grep -E '^(XAUTHORITY|WAYLAND_DISPLAY|XDG_RUNTIME_DIR|TIRRA_DRIVE_[A-Z]|TIRRA_DAQMX_LIBRARY|TIRRA_DAQSIM_STATE|TIRRA_BUILD_DIR)=' | sort || true
}

# A value in double quotes for a unit file or a desktop entry's Exec.
quoted() { local v=${1//\\/\\\\}; v=${v//\"/\\\"}; printf '"%s"' "$v"; }

install_systemd() {
  mkdir -p "$(dirname "$unit")" "$(dirname "$wants")"
  {
    echo "# Tirra Recorder at login: made by scripts/autostart.sh, removed by 'autostart.sh remove'."
    echo "[Unit]"
    echo "Description=Tirra Recorder (recording and training station)"
    echo "After=graphical-session.target"
    echo "StartLimitIntervalSec=0"
    echo ""
    echo "[Service]"
    echo "Type=simple"
    echo "ExecStart=/bin/bash $(quoted "$root/scripts/launch.sh") --start"
    while IFS= read -r line; do echo "Environment=$(quoted "$line")"; done < <(station_environment)
    echo "# A close by the window or by a signal ends with code 0 and stays closed; a crash or"
    echo "# a display that is not there yet is tried again."
    echo "Restart=on-failure"
    echo "RestartSec=10"
    echo "# Closing saves the channel rows and sessions first: give it time."
    echo "TimeoutStopSec=60"
    echo "# Only the station is stopped: the private database server it may have started runs on."
    echo "KillMode=process"
    echo ""
    echo "[Install]"
    echo "WantedBy=default.target"
  } >"$unit"
  ln -sfn "../$unit_name" "$wants"
  if user_manager; then
    systemctl --user daemon-reload
    echo "Installed $unit: it starts at the next login (now: systemctl --user start $unit_name)."
  else
    echo "Installed $unit (no systemd user session answers now: it starts at the next login)."
  fi
}

install_xdg() {
  mkdir -p "$(dirname "$entry")"
  local envs=()
  while IFS= read -r line; do envs+=("$(quoted "$line")"); done < <(station_environment)
  {
    echo "[Desktop Entry]"
    echo "Type=Application"
    echo "Name=Tirra Recorder"
    echo "Comment=Recording and training station, started recording at login"
    echo "Exec=env ${envs[*]} /bin/bash $(quoted "$root/scripts/autostart.sh") run"
    echo "Terminal=false"
    echo "X-GNOME-Autostart-enabled=true"
  } >"$entry"
  echo "Installed $entry: the station starts at the next login."
}

remove() {
  local removed=0
  if [ -e "$unit" ] || [ -L "$wants" ]; then
    if user_manager; then systemctl --user stop "$unit_name" 2>/dev/null || true; fi
    rm -f "$wants" "$unit"
    if user_manager; then systemctl --user daemon-reload; fi
    echo "Removed $unit"
    removed=1
  fi
  if [ -e "$entry" ]; then
    rm -f "$entry"
    echo "Removed $entry"
    removed=1
  fi
  [ $removed = 1 ] || echo "No autostart was set up."
}

install_lab() {
  mkdir -p "$(dirname "$lab_unit")" "$(dirname "$lab_wants")"
  {
    echo "# The lab view (tirra-lab): made by scripts/autostart.sh, removed by 'autostart.sh remove-lab'."
    echo "[Unit]"
    echo "Description=Tirra lab view (the lab's stations in a browser)"
    echo "StartLimitIntervalSec=0"
    echo ""
    echo "[Service]"
    echo "Type=simple"
    echo "ExecStart=/bin/bash $(quoted "$root/scripts/lab.sh") --no-build"
    while IFS= read -r line; do echo "Environment=$(quoted "$line")"; done \
      < <(env | grep -E '^(TIRRA_DRIVE_C|TIRRA_BUILD_DIR)=' | sort || true)
    echo "# A stop by a signal ends with code 0; a failure (a server that has not come up yet,"
    echo "# the port still taken) is tried again."
    echo "Restart=on-failure"
    echo "RestartSec=10"
    echo "# Only tirra-lab is stopped: the private database server it may have started runs on."
    echo "KillMode=process"
    echo ""
    echo "[Install]"
    echo "WantedBy=default.target"
  } >"$lab_unit"
  ln -sfn "../$lab_unit_name" "$lab_wants"
  if user_manager; then
    systemctl --user daemon-reload
    echo "Installed $lab_unit: it starts at the next login (now: systemctl --user start $lab_unit_name)."
  else
    echo "Installed $lab_unit (no systemd user session answers now: it starts at the next login)."
  fi
  echo "To run it without anybody logged in: loginctl enable-linger $(id -un)"
}

remove_lab() {
  if [ -e "$lab_unit" ] || [ -L "$lab_wants" ]; then
    if user_manager; then systemctl --user stop "$lab_unit_name" 2>/dev/null || true; fi
    rm -f "$lab_wants" "$lab_unit"
    if user_manager; then systemctl --user daemon-reload; fi
    echo "Removed $lab_unit"
  else
    echo "No autostart of the lab view was set up."
  fi
}

case "${1:-}" in
  install-lab)
    [ -x "$lab" ] || { echo "$0: build the lab view first (bash scripts/lab.sh): $lab is missing" >&2; exit 1; }
    remove_lab >/dev/null
    install_lab
    ;;
  remove-lab) remove_lab ;;
  install)
    [ -x "$station" ] || { echo "$0: build the station first (bash scripts/run.sh): $station is missing" >&2; exit 1; }
    remove >/dev/null
    if [ "$(kind)" = systemd ]; then install_systemd; else install_xdg; fi
    ;;
  remove) remove ;;
  status)
    [ -e "$unit" ] && echo "systemd user unit: $unit"
    [ -e "$entry" ] && echo "XDG autostart entry: $entry"
    [ -e "$unit" ] || [ -e "$entry" ] || echo "No autostart is set up."
    [ -e "$lab_unit" ] && echo "lab view, systemd user unit: $lab_unit"
    true
    ;;
  run)
    # Started by the autostart entry: the station again 10 s after each failure, until it
    # ends with code 0 (closed by the window or a signal).
    trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; exit 0' TERM INT HUP
    while true; do
      bash "$root/scripts/launch.sh" --start &
      child=$!
      status=0
      wait "$child" || status=$?
      [ "$status" = 0 ] && exit 0
      echo "Tirra Recorder ended with status $status: starting it again in 10 s" >&2
      sleep 10
    done
    ;;
  *) echo "usage: $0 install|remove|status|install-lab|remove-lab" >&2; exit 2 ;;
esac
