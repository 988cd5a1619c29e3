#!/usr/bin/env bash
# The card composer's window under a real window manager, on an X server of its own (Xvfb): it
# lands at 0,0 with no frame (under bspwm, which draws a border on the window itself, where bspwm
# puts it), moves by a drag on free space by exactly the pointer's travel and by nothing else
# (however short the click, however busy the program), keeps its size against resize, maximise
# and full-screen requests, still shows its message box and closes with status 0. Driven only by
# real input (xdotool) and the requests any pager or tool sends (wmctrl).
#
#   run_wm.sh WM PROGRAM LAYOUT    WM: openbox, xfwm4, fluxbox or bspwm; LAYOUT: the
#                                  e2e_layout.sh the build writes from the program's layout table
#
# WM_BUDGET (seconds, default 180) bounds the whole test, WM_WAIT (default 30) each single wait;
# both far above what an idle machine needs. WM_KEEP=1 keeps the work folder on success too.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 WM PROGRAM LAYOUT" >&2
  exit 2
fi
WM=$1
PROGRAM=$2
LAYOUT=$3

# shellcheck source=../e2e/x_session.sh
source "$(dirname "$0")/../e2e/x_session.sh"
require_tools wm Xvfb "$WM" xdotool xprop xwininfo wmctrl import timeout dbus-run-session
[ "$WM" != bspwm ] || require_tools wm bspc
BUDGET=${WM_BUDGET:-180}
WAIT=${WM_WAIT:-30}
run_within_budget "$@"

# ---- The window, in its own coordinates ----
# WIN_W, WIN_H and each unit's centre by its stored name, from the program's own layout table.
# shellcheck source=/dev/null
source "$LAYOUT" || { echo "wm: cannot read the layout $LAYOUT" >&2; exit 1; }
TITLE="300 15"        # 标签EX1 lets presses through: a press there moves the window
FREE_SPOT="600 800"   # no unit there
SAVE=${UNIT_CENTRE[按钮EX9]}
CLOSE="$((WIN_W - 37 + 18)) 18"   # the middle of the skin's 37 x 37 close button at the top right
AWAY="1200 1000"      # off the window, wherever it is
# bspwm's border around the window, wide so that taking the border's outer corner for the
# window's inside shows plainly; changed to BORDER_LATER while the program runs.
BORDER=10 BORDER_LATER=2

WORK=$(mktemp -d "${TMPDIR:-/tmp}/card-wm.${WM}.XXXXXX") || exit 1
APP_DIR=$WORK/app     # the program's folder: a save writes there
RUN_DIR=$WORK/cwd
mkdir -p "$APP_DIR" "$RUN_DIR" "$WORK/home" "$WORK/xdg"
chmod 700 "$WORK/xdg"
START=$SECONDS
XVFB_PID="" WM_PID="" PROG_PID="" WIN="" FAILED=1

log() { printf '[%s %3ds] %s\n' "$WM" $((SECONDS - START)) "$*" | tee -a "$WORK/test.log" >&2; }

cleanup() {
  stop_process "$PROG_PID"
  stop_process "$WM_PID"
  stop_process "$XVFB_PID"
  if [ "$FAILED" = 0 ] && [ -z "${WM_KEEP:-}" ]; then
    rm -rf "$WORK"
  else
    log "logs kept in $WORK"
  fi
}
trap cleanup EXIT
trap '[ -f "$WORK/failed" ] || log "FAIL: time is up"; exit 1' TERM INT

fail() {
  log "FAIL: $*"
  touch "$WORK/failed"
  import -silent -window root "$WORK/last-screen.png" 2>/dev/null && log "screen: $WORK/last-screen.png"
  for f in program wm; do
    [ -s "$WORK/$f.log" ] && { log "$f output:"; tail -20 "$WORK/$f.log" | sed 's/^/    /' >&2; }
  done
  [ "$BASHPID" != "$$" ] && kill -TERM $$
  exit 1
}

# ---- The X server, the window manager, the program ----
start_wm() {
  case "$WM" in
    openbox) openbox --sm-disable >"$WORK/wm.log" 2>&1 & WM_PID=$! ;;
    # xfwm4 reads its settings from xfconfd, which it reaches over a session bus of its own; the
    # bus ends when xfwm4 does.
    xfwm4)
      # shellcheck disable=SC2016
      NO_AT_BRIDGE=1 dbus-run-session -- bash -c 'echo $$ >"$1"; exec xfwm4 --compositor=off --sm-client-disable' \
        _ "$WORK/wm.pid" >"$WORK/wm.log" 2>&1 &
      wait_until "$WAIT" "xfwm4 to start" test -s "$WORK/wm.pid"
      WM_PID=$(cat "$WORK/wm.pid")
      ;;
    # No wallpaper: fluxbox would pop up a message that it cannot set one.
    fluxbox)
      mkdir -p "$HOME/.fluxbox" && echo 'background: none' >"$HOME/.fluxbox/overlay"
      fluxbox >"$WORK/wm.log" 2>&1 &
      WM_PID=$!
      ;;
    # bspwm runs its configuration script at start; its socket, for bspc, lies in the work folder.
    bspwm)
      export BSPWM_SOCKET=$WORK/bspwm.socket
      mkdir -p "$XDG_CONFIG_HOME/bspwm"
      printf '#!/bin/sh\nbspc config border_width %d\n' "$BORDER" >"$XDG_CONFIG_HOME/bspwm/bspwmrc"
      chmod +x "$XDG_CONFIG_HOME/bspwm/bspwmrc"
      bspwm >"$WORK/wm.log" 2>&1 &
      WM_PID=$!
      wait_until "$WAIT" "bspwm to take its border width" bspwm_border_is "$BORDER"
      ;;
    *) echo "unknown window manager: $WM" >&2; exit 2 ;;
  esac
  wait_until "$WAIT" "$WM to manage the screen" wm_running
  log "$(wmctrl -m | sed -n "s/^Name: //p") runs"
}
wm_running() { wmctrl -m >/dev/null 2>&1; }
bspwm_border_is() { [ "$(bspc config border_width 2>/dev/null)" = "$1" ]; }

start_program() {
  cp "$PROGRAM" "$APP_DIR/card-composer" || fail "cannot copy $PROGRAM"
  (cd "$RUN_DIR" && exec "$APP_DIR/card-composer") >"$WORK/program.log" 2>&1 &
  PROG_PID=$!
  wait_for_program_window
  log "program $PROG_PID, window $WIN"
}

# ---- What is there to see ----
# Read with xwininfo: xdotool getwindowgeometry counts a frame's offset twice under some window
# managers.
window_info() {     # "X Y W H B": the window's outer corner on the screen, its size, its border
  xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} /Border width:/ {b=$NF} END {print x, y, w, h, b}'
}
geometry() {        # "X Y W H" of the program's window: where it is on the screen, border included
  local x y w h _
  read -r x y w h _ <<<"$(window_info)"
  echo "$x $y $w $h"
}
inside() {          # "X Y" of the window's inside on the screen: where window point 0,0 is
  local x y b _
  read -r x y _ _ b <<<"$(window_info)"
  echo "$((x + b)) $((y + b))"
}
border_is() { [ "$(window_info | cut -d' ' -f5)" = "$1" ]; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
states() { xprop -id "$WIN" _NET_WM_STATE 2>/dev/null | sed -n 's/.*= //p'; }
program_alive() { kill -0 "$PROG_PID" 2>/dev/null; }
at() {              # at "X Y": a window point on the screen, where the window is now
  local x y wx wy
  read -r x y <<<"$1"
  read -r wx wy <<<"$(inside)"
  echo "$((wx + x)) $((wy + y))"
}

# The close button's picture (37 x 37 at window point 655,0) on the screen, where the window is
# now.
close_button_shot() {
  local wx wy
  read -r wx wy <<<"$(inside)"
  import -silent -window root -crop "37x37+$((wx + 655))+$wy" +repage "ppm:$1" || fail "screenshot failed"
}

# ---- Checks ----
check_landing() {
  local top tg
  if [ "$WM" = bspwm ]; then
    # bspwm takes 0,0 for "no place asked for" and centres such a window; it floats a window of
    # fixed size, puts no frame around it and draws its border on the window itself.
    wait_until "$WAIT" "bspwm to float the window, $WIN_W x $WIN_H, where it shows" bspwm_floats_it
    [ "$(top_level "$WIN")" = "$WIN" ] || fail "bspwm put the window into a frame"
    border_is "$BORDER" || fail "the window's border is $(window_info | cut -d' ' -f5) pixels, not bspwm's $BORDER"
    log "ok: floating at $(geometry | cut -d' ' -f1,2), $WIN_W x $WIN_H, with bspwm's $BORDER-pixel border"
  else
    wait_until "$WAIT" "the window at 0,0, $WIN_W x $WIN_H" geometry_is "0 0 $WIN_W $WIN_H"
    # Nothing of the window manager's around it: whatever holds it is exactly its size and place.
    top=$(top_level "$WIN")
    tg=$(xwininfo -id "$top" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    [ "$tg" = "0 0 $WIN_W $WIN_H" ] || fail "the window's frame is at/size '$tg', not '0 0 $WIN_W $WIN_H'"
    log "ok: at 0,0, $WIN_W x $WIN_H, with no frame"
  fi
  # Motif hints: move, minimise and close only; no decorations.
  local hints flags funcs deco
  hints=$(xprop -id "$WIN" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r flags funcs deco _ <<<"$hints"
  [ -n "$hints" ] && ((flags & 1 && flags & 2 && !(funcs & 1) && !(funcs & 2) && !(funcs & 16) && funcs & 4 &&
    deco == 0)) || fail "_MOTIF_WM_HINTS '$hints' do not say: no frame, no resize, no maximise"
  log "ok: _MOTIF_WM_HINTS $hints"
}
# bspwm has the window floating, with its size, at the place where it shows.
bspwm_floats_it() {
  local node state rect
  node=$(bspc query -T -n "$WIN" 2>/dev/null)
  state=$(grep -o '"state":"[a-z_]*"' <<<"$node" | cut -d'"' -f4)
  rect=$(grep -o '"floatingRectangle":{[^}]*}' <<<"$node" | grep -o -- '-\{0,1\}[0-9]\+' | paste -sd' ')
  [ "$state" = floating ] && [ "$rect" = "$(geometry)" ] && [ "${rect#* * }" = "$WIN_W $WIN_H" ]
}
# The ancestor of a window that is a child of the root.
top_level() {
  local w=$1 parent root
  root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
  while :; do
    parent=$(xwininfo -children -id "$w" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -z "$parent" ] || [ "$((parent))" = "$((root))" ] && break
    w=$parent
  done
  echo "$w"
}

# The window stays at WHERE while the pointer goes about over and around it.
stays_put() {       # WHERE WHAT
  local p
  for p in "1000 700" "300 300" "1100 200" "$AWAY"; do
    # shellcheck disable=SC2086
    xdotool mousemove $p
    sleep 0.2
  done
  sleep 0.5
  [ "$(geometry)" = "$1 $WIN_W $WIN_H" ] || fail "$2: the window went to '$(geometry)' after the pointer moved on"
}

drag() {            # drag X1 Y1 X2 Y2: press, move there in 10 steps, release
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove "$x1" "$y1" && sleep 0.05 && xdotool mousedown 1 || fail "xdotool mousedown"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10))
    sleep 0.03
  done
  sleep 0.05
  xdotool mouseup 1 || fail "xdotool mouseup"
}

check_title_drag() { # DX DY
  local x y wx wy _
  read -r wx wy _ <<<"$(geometry)"
  read -r x y <<<"$(at "$TITLE")"
  drag "$x" "$y" $((x + $1)) $((y + $2))
  wait_until "$WAIT" "the window to follow the drag to $((wx + $1)),$((wy + $2))" \
    geometry_is "$((wx + $1)) $((wy + $2)) $WIN_W $WIN_H"
  stays_put "$((wx + $1)) $((wy + $2))" "a title drag"
  log "ok: a drag on the title moved the window by exactly $1,$2 and no further"
}

# A click on free space, then proof that the program has handled it: the close button lights up
# under the pointer (it would not, were the window manager carrying the window along).
check_click() {     # quick|busy
  local x y where cx cy
  where=$(geometry | cut -d' ' -f1,2)
  read -r x y <<<"$(at "$FREE_SPOT")"
  # shellcheck disable=SC2086
  xdotool mousemove $AWAY
  sleep 0.2
  close_button_shot "$WORK/close-idle.ppm"
  if [ "$1" = busy ]; then
    kill -STOP "$PROG_PID"
    xdotool mousemove "$x" "$y" click 1 || fail "xdotool click"
    sleep 0.3
    kill -CONT "$PROG_PID"
  else
    xdotool mousemove "$x" "$y" click 1 || fail "xdotool click"
  fi
  read -r cx cy <<<"$(at "$CLOSE")"
  xdotool mousemove "$cx" "$cy"
  wait_until "$WAIT" "the close button to light up under the pointer" close_lit_or_moved "$where"
  [ "$(geometry | cut -d' ' -f1,2)" = "$where" ] || fail "$1 click: the window followed the pointer to '$(geometry)'"
  stays_put "$where" "$1 click"
  log "ok: a $1 click on free space left the window where it was"
}
close_lit_or_moved() {
  [ "$(geometry | cut -d' ' -f1,2)" != "$1" ] && return 0
  close_button_shot "$WORK/close-now.ppm"
  ! cmp -s "$WORK/close-idle.ppm" "$WORK/close-now.ppm"
}

# A drag while the program (PID) is stopped: press, motion and release all wait for it. With the
# window manager stopped, the program asks it for the move and sees the release before it can
# take the pointer.
check_busy_drag() { # PID WHO DX DY
  local x y wx wy _
  read -r wx wy _ <<<"$(geometry)"
  read -r x y <<<"$(at "$TITLE")"
  kill -STOP "$1"
  drag "$x" "$y" $((x + $3)) $((y + $4))
  sleep 0.3
  kill -CONT "$1"
  wait_until "$WAIT" "the window to follow a drag made while $2 was busy" \
    geometry_is "$((wx + $3)) $((wy + $4)) $WIN_W $WIN_H"
  stays_put "$((wx + $3)) $((wy + $4))" "a drag while $2 was busy"
  log "ok: a drag made while $2 was busy moved the window by exactly $3,$4 and no further"
}

# After a request to change the size or state: whatever the window manager did, within a while
# the window is back to its size and place and out of any maximised or full-screen state, and
# stays so.
holds_size() {      # "X Y" WHAT
  local want="$1 $WIN_W $WIN_H" seen="" now end=$((SECONDS + 2))
  while [ $SECONDS -lt $end ]; do
    now=$(as_now)
    if [ "$now" != "$want" ]; then
      seen="$seen; $now"
      local until=$((SECONDS + WAIT))
      until [ "$(as_now)" = "$want" ]; do
        [ $SECONDS -ge $until ] && fail "$2: the window is at '$(as_now)', not back at '$want'"
        sleep 0.1
      done
    fi
    sleep 0.1
  done
  [ -z "$seen" ] || log "$WM took it to${seen#;}"
  log "ok: $2 leaves the window $WIN_W x $WIN_H where it was, neither maximised nor full-screen"
}
# Where the window is and how big, and any state that changes its size.
as_now() { echo "$(geometry)$(states | grep -oE '_NET_WM_STATE_(MAXIMIZED_VERT|MAXIMIZED_HORZ|FULLSCREEN)' | sed 's/^/ /' | tr -d '\n')"; }

# bspwm draws another border while the program runs.
check_border_change() {
  bspc config border_width "$BORDER_LATER" || fail "bspc config border_width $BORDER_LATER"
  wait_until "$WAIT" "the window's border to become $BORDER_LATER pixels" border_is "$BORDER_LATER"
  log "bspwm's border is now $BORDER_LATER pixels"
}

check_size_requests() {
  local where
  where=$(geometry | cut -d' ' -f1,2)
  xdotool windowsize "$WIN" 800 600 || fail "xdotool windowsize"
  holds_size "$where" "a size request"
  wmctrl -i -r "$WIN" -b add,maximized_vert,maximized_horz || fail "wmctrl maximise"
  holds_size "$where" "a maximise request"
  wmctrl -i -r "$WIN" -b add,fullscreen || fail "wmctrl full-screen"
  holds_size "$where" "a full-screen request"
}

check_save() {
  local x y box
  read -r x y <<<"$(at "$SAVE")"
  xdotool mousemove "$x" "$y" && sleep 0.05 && xdotool click 1 || fail "xdotool click on save"
  box=$(timeout "$WAIT" xdotool search --sync --onlyvisible --name '^暖萤宝提示：保存成功！$' 2>/dev/null | head -n1)
  [ -n "$box" ] || fail "no message box after the save"
  # Over the window: what holds it comes first among the root's children, which xwininfo lists
  # from the top down.
  local win_top box_top stacking i=0 at_win=-1 at_box=-1 id
  win_top=$(top_level "$WIN")
  box_top=$(top_level "$box")
  stacking=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p')
  for id in $stacking; do
    [ "$((id))" = "$((win_top))" ] && at_win=$i
    [ "$((id))" = "$((box_top))" ] && at_box=$i
    i=$((i + 1))
  done
  ((at_box < at_win && at_box >= 0)) || fail "the message box is not over the window ($at_box, $at_win)"
  log "ok: the message box shows over the window"
  timeout "$WAIT" xdotool windowactivate --sync "$box" >/dev/null 2>&1 ||
    timeout "$WAIT" xdotool windowfocus --sync "$box" || fail "cannot focus the message box"
  xdotool key Return || fail "xdotool key Return"
  wait_until "$WAIT" "the message box to close on Return" box_gone
  compgen -G "$APP_DIR/炫图达人*.bmp" >/dev/null || fail "no picture saved in the program's folder"
  log "ok: saved $(basename "$APP_DIR"/炫图达人*.bmp)"
}
box_gone() { ! xdotool search --onlyvisible --name '^暖萤宝提示' >/dev/null 2>&1; }

check_close() {
  local x y status end
  read -r x y <<<"$(at "$CLOSE")"
  xdotool mousemove "$x" "$y" && sleep 0.05 && xdotool click 1 || fail "xdotool click on close"
  end=$((SECONDS + WAIT))
  while program_alive && [ $SECONDS -lt $end ]; do sleep 0.1; done
  program_alive && fail "the program still runs after a click on its close button"
  wait "$PROG_PID"
  status=$?
  PROG_PID=""
  [ "$status" = 0 ] || fail "the program ended with status $status"
  log "ok: the close button ended the program with status 0"
}

start_x
start_wm
start_program
check_landing
# Drag after drag: an error would add up.
check_title_drag 100 50
check_title_drag 60 40
check_click quick
check_click busy
check_busy_drag "$PROG_PID" "the program" 50 50
check_busy_drag "$WM_PID" "$WM" -30 40
if [ "$WM" = bspwm ]; then
  check_border_change
  check_title_drag -100 -50
  check_busy_drag "$PROG_PID" "the program" -50 -50
fi
check_size_requests
program_alive || fail "the program ended"
check_save
check_close
FAILED=0
log "PASS"
exit 0
