# What the end-to-end scripts share: bounded waits, stopping a process, and an X server of their
# own. Sourced; the script that sources it defines `log`, `fail`, WORK, WAIT (seconds for one
# wait) and BUDGET (seconds for the whole test).

# Fails at once, naming what is missing: tools/install-deps.sh installs every tool, so a missing
# one is a failure, not a skip.
require_tools() {  # TAG TOOL...
  local tag=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tag: $tool is missing: run tools/install-deps.sh" >&2; exit 1; }
  done
}

# Runs the calling script again under a hard bound of BUDGET seconds, below CTest's own time-out,
# so that its clean-up still runs; every wait inside is bounded on its own too (by WAIT), since bash
# runs the trap only between commands.
run_within_budget() {  # "$@" of the script
  [ -n "${X_SESSION_BOUNDED:-}" ] && return 0
  X_SESSION_BOUNDED=1 exec timeout -s TERM -k 5 "$BUDGET" bash "$0" "$@"
}

# Polls a command every 0.1 s until it succeeds; fails the test with the message after SECS.
wait_until() {
  local secs=$1 what=$2
  shift 2
  local end=$((SECONDS + secs))
  until "$@"; do
    [ $SECONDS -ge $end ] && fail "waited ${secs}s in vain: $what"
    sleep 0.1
  done
}

# Ends a process (a stopped one too): politely first, by force after 2 s.
stop_process() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -CONT "$pid" 2>/dev/null
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
}

# Waits for the window of the program PROG_PID to show and sets WIN. When none shows, says whether
# the program had ended or where each of its threads waits: the two kinds of fault differ.
wait_for_program_window() {
  WIN=$(timeout "$WAIT" xdotool search --sync --onlyvisible --pid "$PROG_PID" 2>/dev/null | head -n1)
  [ -n "$WIN" ] && return 0
  kill -0 "$PROG_PID" 2>/dev/null || fail "the program ended before its window appeared (status $(wait "$PROG_PID"; echo $?))"
  local task waits=""
  for task in /proc/"$PROG_PID"/task/*; do waits+=" $(cat "$task/wchan" 2>/dev/null)"; done
  log "the program's threads wait in:$waits"
  fail "the program's window did not appear"
}

x_answers() { xprop -root _XKB_RULES_NAMES >/dev/null 2>&1; }

# Starts Xvfb on a display of its own and makes it, with a clean environment, the only one that
# what runs next sees. Sets XVFB_PID and DISPLAY.
start_x() {
  exec {fd}>"$WORK/display"
  # -displayfd: the server itself picks a free display, atomically with its lock file. -noreset:
  # it would start afresh when its last client leaves (the probe below), refusing others meanwhile.
  timeout -s TERM $((BUDGET + 30)) Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  exec {fd}>&-
  wait_until "$WAIT" "Xvfb to report its display" grep -q '^[0-9]' "$WORK/display"
  DISPLAY=":$(head -n1 "$WORK/display")"
  export DISPLAY
  wait_until "$WAIT" "Xvfb to answer on $DISPLAY" x_answers
  log "Xvfb on $DISPLAY"
  # This server only, no desktop, no one's settings, no proxy but the one a test names. No session
  # bus either, nor one started on demand (it would outlive the test).
  unset WAYLAND_DISPLAY SESSION_MANAGER XDG_SESSION_TYPE XDG_CURRENT_DESKTOP
  unset HTTP_PROXY HTTPS_PROXY https_proxy ALL_PROXY all_proxy
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  export QT_QPA_PLATFORM=xcb HOME=$WORK/home XDG_CONFIG_HOME=$WORK/home/.config
  export XDG_RUNTIME_DIR=$WORK/xdg LC_ALL=C.UTF-8 no_proxy="" NO_PROXY=""
}
