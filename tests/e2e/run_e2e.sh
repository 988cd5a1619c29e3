#!/usr/bin/env bash
# End-to-end tests of the card composer: the built program on an X server of its own (Xvfb),
# driven only by real input (xdotool), judged by screenshots (ImageMagick) and by what it leaves
# on disk.
#
#   run_e2e.sh TEST PROGRAM DRAG_SOURCE AVATAR_PROXY LAYOUT
#
# TEST is one of: window typing save drop drop_units main_road odd_names fetch_bounds idle pictures.
# LAYOUT is the file the build writes from the program's layout table (e2e_write_layout): where each
# unit lies. Needs Xvfb, xdotool, xprop and ImageMagick (tools/install-deps.sh installs them). Prints
# each step; on failure keeps its folder of screenshots and logs and says where. E2E_KEEP=1 keeps
# that folder on success too.
#
# E2E_BUDGET (seconds, default 300) bounds the whole test, E2E_WAIT (default 30) each single wait
# in it. Both are far above what the test needs on an idle machine: a busy one may be many times
# slower, and only a program that does not do its part should run into them.
set -uo pipefail

if [ $# -ne 5 ]; then
  echo "usage: $0 TEST PROGRAM DRAG_SOURCE AVATAR_PROXY LAYOUT" >&2
  exit 2
fi
TEST=$1
PROGRAM=$2
DRAG_SOURCE=$3
AVATAR_PROXY=$4
LAYOUT=$5

# shellcheck source=x_session.sh
source "$(dirname "$0")/x_session.sh"
require_tools e2e Xvfb xdotool xprop import convert compare identify timeout
BUDGET=${E2E_BUDGET:-300}
WAIT=${E2E_WAIT:-30}
run_within_budget "$@"

# ---- The layout, in window coordinates (the window places itself at the screen's 0,0). ----
# WIN_W, WIN_H, and each unit's centre and rectangle by its stored name, from the program's own
# layout table; a name that is not in it stops the test (set -u).
# shellcheck source=/dev/null
source "$LAYOUT" || { echo "e2e: cannot read the layout $LAYOUT" >&2; exit 1; }
CARD=${UNIT_RECT[图片框EX1]}                 # the picture that is saved
NAME_BOX=${UNIT_CENTRE[编辑框EX1]}
INTRO_BOX=${UNIT_CENTRE[编辑框EX2]}
BADGE_LINE_BOX=${UNIT_CENTRE[编辑框EX3]}
AGE_BOX=${UNIT_CENTRE[编辑框EX5]}
ACCOUNT_BOX=${UNIT_CENTRE[编辑框EX4]}
NAME_BOX_RECT=${UNIT_RECT[编辑框EX1]}
NAME_LABEL=${UNIT_CENTRE[标签EX2]}           # left of 编辑框EX1
GENERATE=${UNIT_CENTRE[按钮EX1]}
REFRESH=${UNIT_CENTRE[按钮EX10]}
SAVE=${UNIT_CENTRE[按钮EX9]}
FETCH=${UNIT_CENTRE[按钮EX4]}
IMPORT=${UNIT_CENTRE[按钮EX3]}
ORNAMENT_TOGGLE=${UNIT_CENTRE[按钮EX2]}
NAME_LINE=${UNIT_RECT[标签EX9]}
INTRO_LINE=${UNIT_RECT[标签EX10]}
BADGE_LINE=${UNIT_RECT[标签EX8]}
AGE_LINE=${UNIT_RECT[透明标签1]}
ORNAMENT=${UNIT_RECT[图片框ex4]}
IFS='x+' read -r TICK_W TICK_H TICK_X TICK_Y <<<"${UNIT_RECT[对钩]}"      # follows 滚动条EX1
IFS='x+' read -r SHOP_W SHOP_H SHOP_X SHOP_Y <<<"${UNIT_RECT[小店店主]}"  # follows 滚动条EX2
# All five edit boxes, one under another: from the top of 编辑框EX1 to the bottom of 编辑框EX4.
IFS='x+' read -r w _ x y <<<"$NAME_BOX_RECT"
IFS='x+' read -r _ h _ last_y <<<"${UNIT_RECT[编辑框EX4]}"
EDIT_BOXES="${w}x$((last_y + h - y))+$x+$y"
# The sliders: 192 wide, 26-px arrow squares at each end, a 16-px thumb on the 140-px track
# between them. At position 0 the thumb of 滚动条EX1 (−120..120) starts 88 px in, that of
# 滚动条EX2 (−150..80) 106 px in; press at the thumb's middle.
IFS='x+' read -r w h x y <<<"${UNIT_RECT[滚动条EX1]}"
TICK_THUMB="$((x + 88 + 8)) $((y + h / 2))"
TICK_RIGHT_ARROW="$((x + w - h / 2)) $((y + h / 2))"
IFS='x+' read -r w h x y <<<"${UNIT_RECT[滚动条EX2]}"
SHOP_THUMB="$((x + 106 + 8)) $((y + h / 2))"
unset w h x y last_y
CLOSE="$((WIN_W - 37 + 18)) 18"   # the middle of the skin's 37 × 37 close button at the top right
TITLE="300 15"                # 标签EX1 lets presses through: a press there moves the window
FREE_SPOT="600 800"           # no unit there, below 标签EX12
AVATAR_PROBES=("89 764" "72 764" "106 764" "89 745")   # inside 图片框ex3's disc
BACKGROUND_PROBES=("248 132" "60 300" "440 420")        # card (240,100) and more: bare background
BELOW_PANEL="248 870"                                   # card (240,838): background below the white panel
AVATAR_TOP="89 745" AVATAR_BOTTOM="89 783"              # the avatar disc's upper and lower half

# ---- Bookkeeping ----
WORK=$(mktemp -d "${TMPDIR:-/tmp}/card-e2e.${TEST}.XXXXXX") || exit 1
APP_DIR=$WORK/app          # the program's folder: saved pictures land here
RUN_DIR=$WORK/cwd          # its working folder, a different one
SHOTS=$WORK/shots
mkdir -p "$APP_DIR" "$RUN_DIR" "$SHOTS" "$WORK/home" "$WORK/xdg"
chmod 700 "$WORK/xdg"
START=$SECONDS
XVFB_PID="" PROG_PID="" PROXY_PID="" HELPER_PIDS=() WIN="" LAST_SHOT="" SHOT_NO=0 FAILED=1

log() { printf '[%s %3ds] %s\n' "$TEST" $((SECONDS - START)) "$*" >&2; }

cleanup() {
  local pid
  for pid in "${HELPER_PIDS[@]}" $PROG_PID $PROXY_PID $XVFB_PID; do
    stop_process "$pid"
  done
  if [ "$FAILED" = 0 ] && [ -z "${E2E_KEEP:-}" ]; then
    rm -rf "$WORK"
  else
    log "screenshots and logs kept in $WORK"
  fi
}
trap cleanup EXIT
# A failure inside $(...) runs in a subshell: it leaves a mark and signals the test's own shell.
trap '[ -f "$WORK/failed" ] || log "FAIL: time is up"; exit 1' TERM INT

fail() {
  log "FAIL: $*"
  touch "$WORK/failed"
  if [ -n "$LAST_SHOT" ] && [ -f "$LAST_SHOT" ]; then
    convert "$LAST_SHOT" "$WORK/last-screenshot.png" 2>/dev/null && log "last screenshot: $WORK/last-screenshot.png"
  fi
  [ -s "$WORK/program.log" ] && { log "program output:"; sed 's/^/    /' "$WORK/program.log" | tail -20 >&2; }
  [ "$BASHPID" != "$$" ] && kill -TERM $$
  exit 1
}

# Starts the program from its own folder's copy, in another working folder; extra NAME=VALUE
# arguments go into its environment. Waits for its window.
start_program() {
  cp "$PROGRAM" "$APP_DIR/card-composer" || fail "cannot copy $PROGRAM"
  (cd "$RUN_DIR" && exec env "$@" "$APP_DIR/card-composer") >"$WORK/program.log" 2>&1 &
  PROG_PID=$!
  wait_for_program_window
  log "program $PROG_PID, window $WIN"
  settle
}

program_alive() { kill -0 "$PROG_PID" 2>/dev/null; }

# ---- Screenshots ----
# shot NAME: the whole screen, as PPM (lossless and quick to write); sets LAST_SHOT. Numbered,
# except the throw-away ones of polling loops.
shot() {
  if [ "$1" = poll ] || [ "$1" = settle-a ] || [ "$1" = settle-b ]; then
    LAST_SHOT=$SHOTS/$1.ppm
  else
    SHOT_NO=$((SHOT_NO + 1))
    LAST_SHOT=$SHOTS/$(printf '%02d' $SHOT_NO)-$1.ppm
  fi
  import -window root -depth 8 "ppm:$LAST_SHOT" || fail "screenshot failed"
}

# ae A GEOM_A B GEOM_B [FUZZ%]: how many pixels differ between two regions of equal size.
ae() {
  local out
  out=$(compare -fuzz "${5:-0}%" -metric AE "$1[$2]" "$3[$4]" null: 2>&1)
  [ $? -le 1 ] || fail "compare failed: $out"
  awk -v v="$out" 'BEGIN { printf "%d\n", v + 0 }'
}

# Waits until two screenshots in a row are the same: the program has drawn what it will draw.
# Leaves the settled screen as a numbered shot in LAST_SHOT. Only a change that has begun is
# waited for: wait for the change itself first where one is due.
settle() {
  local prev="" i=0 name=settled end=$((SECONDS + WAIT))
  while [ $SECONDS -lt $end ]; do
    i=$((i + 1))
    if ((i % 2)); then shot settle-a; else shot settle-b; fi
    if [ -n "$prev" ] && cmp -s "$prev" "$LAST_SHOT"; then
      SHOT_NO=$((SHOT_NO + 1))
      mv "$LAST_SHOT" "$SHOTS/$(printf '%02d' $SHOT_NO)-$name.ppm"
      LAST_SHOT=$SHOTS/$(printf '%02d' $SHOT_NO)-$name.ppm
      return 0
    fi
    prev=$LAST_SHOT
    sleep 0.1
  done
  fail "the screen never came to rest"
}

# capture_window ID FILE: one window's picture, once two captures in a row agree.
capture_window() {
  local end=$((SECONDS + WAIT))
  while [ $SECONDS -lt $end ]; do
    import -window "$1" -depth 8 "ppm:$2.new" || fail "screenshot of window $1 failed"
    if [ -f "$2" ] && cmp -s "$2" "$2.new"; then
      rm -f "$2.new"
      return 0
    fi
    mv "$2.new" "$2"
    sleep 0.1
  done
  fail "window $1 never came to rest"
}

# pixel IMAGE X Y: the colour there as RRGGBB.
pixel() {
  convert "$1[1x1+$2+$3]" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F
}

# Region checks against an earlier screenshot; the last screenshot is the later one.
expect_changed() {   # SHOT GEOM WHAT [MIN_PIXELS]
  local n
  n=$(ae "$1" "$2" "$LAST_SHOT" "$2")
  [ "$n" -ge "${4:-50}" ] || fail "$3: only $n pixels changed in $2"
  log "ok: $3 ($n pixels changed in $2)"
}
expect_same() {      # SHOT GEOM WHAT
  local n
  n=$(ae "$1" "$2" "$LAST_SHOT" "$2")
  [ "$n" = 0 ] || fail "$3: $n pixels changed in $2"
  log "ok: $3 (no pixel changed in $2)"
}
expect_colour() {    # COLOUR WHAT "X Y"...
  local want=$1 what=$2 got p
  shift 2
  for p in "$@"; do
    # shellcheck disable=SC2086
    got=$(pixel "$LAST_SHOT" $p)
    [ "$got" = "$want" ] || fail "$what: pixel ($p) is #$got, not #$want"
  done
  log "ok: $what (#$want)"
}

# ---- Input ----
# A second click on the same spot within the double-click time (Qt's 400 ms) would be the second
# half of a double click, which clicks nothing: such a click waits until that time has passed.
LAST_CLICK_AT="" LAST_CLICK_MS=0
click() {
  local now
  now=$(date +%s%3N)
  if [ "$LAST_CLICK_AT" = "$1 $2" ] && ((now - LAST_CLICK_MS < 600)); then
    sleep "0.$(printf '%03d' $((600 - (now - LAST_CLICK_MS))))"
  fi
  xdotool mousemove "$1" "$2" && sleep 0.05 && xdotool click 1 || fail "xdotool click at $1,$2"
  LAST_CLICK_AT="$1 $2" LAST_CLICK_MS=$(date +%s%3N)
  sleep 0.1
}
# drag X1 Y1 X2 Y2: press, move there in 10 steps, release.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 i
  xdotool mousemove "$x1" "$y1" && sleep 0.05 && xdotool mousedown 1 || fail "xdotool mousedown"
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10))
    sleep 0.03
  done
  sleep 0.05
  xdotool mouseup 1 || fail "xdotool mouseup"
  sleep 0.1
}
# type_into "X Y" TEXT: click into an edit box, select what is there, type over it.
type_into() {
  # shellcheck disable=SC2086
  click $1
  xdotool key ctrl+a && xdotool type --delay 20 -- "$2" || fail "xdotool type"
}

window_geometry() {  # prints "X Y W H" of the program's window
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$WIN" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Waits for a window of ours whose title matches; prints its id.
find_window() {      # TITLE_REGEX WHAT
  local id
  id=$(timeout "$WAIT" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1)
  [ -n "$id" ] || fail "no window appeared: $2"
  echo "$id"
}
# Touches a property of the root window until xev reports it: then it hears everything after.
xev_listens() {
  xprop -root -f _E2E_XEV_READY 8s -set _E2E_XEV_READY 1 && grep -q _E2E_XEV_READY "$WORK/xev.log"
}
geometry_is() { [ "$(window_geometry)" = "$1" ]; }
window_gone() { ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# Focus is set by hand: there is no window manager to give it to a new window.
press_key_in() {     # WINDOW KEY
  timeout "$WAIT" xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
  xdotool key "$2" || fail "xdotool key $2"
}

# ---- Building blocks shared by the tests ----

# Types TEXT into an edit box, clicks 生成图片 and checks that only the matching card line changed
# (and that typing alone changed nothing on the card).
type_and_generate() {  # BOX LINE_RECT TEXT WHAT
  local before typed
  shot before-typing; before=$LAST_SHOT
  type_into "$1" "$3"
  settle; typed=$LAST_SHOT
  expect_same "$before" "$CARD" "typing alone leaves the card as it was"
  # shellcheck disable=SC2086
  click $GENERATE
  wait_until "$WAIT" "$4 to change after 生成图片" region_differs "$typed" "$2"
  settle
  expect_changed "$typed" "$2" "$4 shows the typed text"
}
region_differs() { shot poll; [ "$(ae "$1" "$2" "$LAST_SHOT" "$2")" -gt 0 ]; }
region_same() { shot poll; [ "$(ae "$1" "$2" "$LAST_SHOT" "$2")" = 0 ]; }

# The ornament button, twice: the ornament goes, then comes back as it was.
ornament_goes_and_comes_back() {
  local with
  settle; with=$LAST_SHOT
  # shellcheck disable=SC2086
  click $ORNAMENT_TOGGLE
  wait_until "$WAIT" "the ornament to go" region_differs "$with" "$ORNAMENT"
  settle
  expect_changed "$with" "$ORNAMENT" "the ornament is gone" 500
  # shellcheck disable=SC2086
  click $ORNAMENT_TOGGLE
  wait_until "$WAIT" "the ornament to come back" region_same "$with" "$ORNAMENT"
  settle
  expect_same "$with" "$ORNAMENT" "the ornament is back as it was"
}

# Drags a slider's thumb by DX and checks that its badge left OLD_X for NEW_X at the same height:
# the old place changed, the new place changed, and the new place now looks as the old place did
# (up to the translucent backdrop, hence the fuzz).
slide_badge() {        # "THUMB_X THUMB_Y" DX W H OLD_X NEW_X Y WHAT
  local tx ty before
  read -r tx ty <<<"$1"
  local dx=$2 w=$3 h=$4 old_x=$5 new_x=$6 y=$7 what=$8
  shot before-slide; before=$LAST_SHOT
  drag "$tx" "$ty" $((tx + dx)) "$ty"
  local old="${w}x${h}+${old_x}+${y}" new="${w}x${h}+${new_x}+${y}" gone came moved
  wait_until "$WAIT" "$what to leave its place" region_differs "$before" "$old"
  settle
  gone=$(ae "$before" "$old" "$LAST_SHOT" "$old" 20)
  came=$(ae "$before" "$new" "$LAST_SHOT" "$new" 20)
  moved=$(ae "$before" "$old" "$LAST_SHOT" "$new" 20)
  log "$what: old place $gone px changed, new place $came px changed, $moved px unlike the badge"
  local area=$((w * h))
  [ "$gone" -ge $((area / 5)) ] || fail "$what: the badge did not leave $old"
  [ "$came" -ge $((area / 5)) ] || fail "$what: nothing came to $new"
  [ "$moved" -le $((area / 20)) ] || fail "$what: what is at $new is not the badge"
  log "ok: $what moved from x=$old_x to x=$new_x"
}

# carry_drag KEYS "X Y" SOURCE_ARGS...: starts the drag source with SOURCE_ARGS, presses on it and
# carries its drag to X,Y with KEYS held (xdotool key names joined by "+", or "none"). Once the
# source knows how the drag ended and, when it dropped, the program has answered the drop, lets
# the keys go. Sets DRAG_RESULT to exec()'s Qt::DropAction. Whatever the case, the program must
# never tell the source "move" and must refuse the drop itself: the source keeps what it gave.
DRAG_NO=0 DRAG_RESULT=""
carry_drag() {
  local keys=$1 x y i
  read -r x y <<<"$2"
  shift 2
  DRAG_NO=$((DRAG_NO + 1))
  local out=$WORK/drag-$DRAG_NO.log
  "$DRAG_SOURCE" "$@" >"$out" 2>&1 &
  local helper=$!
  HELPER_PIDS+=("$helper")
  wait_until "$WAIT" "the drag source to show" grep -q '^ready' "$out"
  find_window '^e2e drag source$' "drag source" >/dev/null
  sleep 0.2
  xdotool mousemove 840 90 && sleep 0.05 && xdotool mousedown 1 || fail "xdotool mousedown on the drag source"
  if [ "$keys" != none ]; then xdotool keydown "$keys" || fail "xdotool keydown $keys"; fi
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((840 + (x - 840) * i / 10)) $((90 + (y - 90) * i / 10))
    sleep 0.03
  done
  sleep 0.05
  xdotool mouseup 1 || fail "xdotool mouseup"
  wait_until "$WAIT" "the drag source to hear how the drag ended" grep -q '^drop result' "$out"
  DRAG_RESULT=$(sed -n 's/^drop result: //p' "$out")
  # Qt's source returns from exec() at the drop; the program answers it a little later.
  if [ "$DRAG_RESULT" != 0 ]; then
    wait_until "$WAIT" "the program to answer the drop" grep -q '^finished' "$out"
  fi
  if [ "$keys" != none ]; then xdotool keyup "$keys" || fail "xdotool keyup $keys"; fi
  log "drag with keys $keys, source $*: told $(sed -n 's/^status: //p' "$out" | sort -u | paste -sd ' ' -)," \
    "drop result $DRAG_RESULT, $(grep -m1 '^finished' "$out" || echo 'no drop')"
  ! grep -q '^status: .*action=move' "$out" || fail "the program told the drag source \"move\""
  [ "$DRAG_RESULT" != 2 ] || fail "the drag source took the drop for a move"
  ! grep -q '^deleted' "$out" || fail "the drag source deleted its file"
  ! awk '/^finished/ && $0 != "finished: accept=0 action=none" { bad = 1 } END { exit !bad }' "$out" ||
    fail "the program accepted the drop"
  kill -TERM "$helper" 2>/dev/null
  # Gone before the next one shows at the same place and takes the press.
  wait_until "$WAIT" "the drag source to close" window_gone '^e2e drag source$'
}

# Drops FILE (offered as the source's EXTRA options say) over "X Y" with KEYS held, and checks that
# the background then has COLOUR, or with COLOUR "stays" that it did not change, and that the file
# is still there, unchanged. Leaves the screen before the drag in DROP_BEFORE.
DROP_BEFORE=""
drop_file() {          # FILE COLOUR KEYS "X Y" [EXTRA...]
  local file=$1 colour=$2 keys=$3 at=$4 sum_before before
  shift 4
  sum_before=$(cksum <"$file")
  settle; before=$LAST_SHOT DROP_BEFORE=$LAST_SHOT
  carry_drag "$keys" "$at" --delete-on-move "$@" "$file"
  if [ "$colour" = stays ]; then
    settle
    expect_same "$before" "$CARD" "the background stays"
  else
    wait_until "$WAIT" "the dropped picture to become the background" probes_are "$colour" "${BACKGROUND_PROBES[@]}"
    settle
    expect_colour "$colour" "the dropped picture is the background" "${BACKGROUND_PROBES[@]}"
  fi
  [ -f "$file" ] || fail "the dropped file is gone"
  [ "$(cksum <"$file")" = "$sum_before" ] || fail "the dropped file was changed"
  log "ok: the dropped file is still there, unchanged"
}
probes_are() {         # COLOUR "X Y"...
  local want=$1 p
  shift
  shot poll
  for p in "$@"; do
    # shellcheck disable=SC2086
    [ "$(pixel "$LAST_SHOT" $p)" = "$want" ] || return 1
  done
}

# Clicks 保存高清图片 and checks everything about it; closes the message box with Return, or with
# a click on its OK button when asked to ("click").
save_and_check() {
  local how=${1:-key} pre box bmp text
  settle; pre=$LAST_SHOT
  # shellcheck disable=SC2086
  click $SAVE
  box=$(find_window '^暖萤宝提示' "the message box after saving")
  local title
  title=$(xdotool getwindowname "$box")
  [ "$title" = "暖萤宝提示：保存成功！" ] || fail "message box title is '$title'"
  log "ok: message box titled '$title'"
  # Away from the box: a hovered button looks different.
  xdotool mousemove 1200 1000
  timeout "$WAIT" xdotool windowfocus --sync "$box" || fail "cannot focus the message box"
  capture_window "$box" "$SHOTS/box-program.ppm"
  if [ "$how" = click ]; then
    # OK sits at the box's bottom right, 51 px from its right and 23 px from its bottom edge.
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    click $((X + WIDTH - 51)) $((Y + HEIGHT - 23))
  else
    press_key_in "$box" Return
  fi
  wait_until "$WAIT" "the message box to close ($how)" window_gone '^暖萤宝提示'
  program_alive || fail "the program ended after the message box"

  # The box's text, by a box built alike with the text expected, compared pixel for pixel.
  text="以保存到：${APP_DIR}下"
  xdotool mousemove 1200 1000
  "$DRAG_SOURCE" --message-box "暖萤宝提示：保存成功！" "$text" >"$WORK/box.log" 2>&1 &
  local helper=$!
  HELPER_PIDS+=("$helper")
  local ref
  ref=$(find_window '^暖萤宝提示' "the reference message box")
  timeout "$WAIT" xdotool windowfocus --sync "$ref" || fail "cannot focus the reference box"
  capture_window "$ref" "$SHOTS/box-expected.ppm"
  press_key_in "$ref" Return
  wait_until "$WAIT" "the reference box to close" window_gone '^暖萤宝提示'
  local size_a size_b n
  size_a=$(identify -format '%wx%h' "$SHOTS/box-program.ppm")
  size_b=$(identify -format '%wx%h' "$SHOTS/box-expected.ppm")
  [ "$size_a" = "$size_b" ] || fail "the message box ($size_a) is not the one expected ($size_b) for '$text'"
  n=$(ae "$SHOTS/box-program.ppm" "${size_a}+0+0" "$SHOTS/box-expected.ppm" "${size_a}+0+0")
  [ "$n" = 0 ] || fail "the message box's text is not '$text' ($n pixels unlike)"
  log "ok: message box says '$text'"

  # The file: one new BMP in the program's folder, none in the working folder.
  local found=("$APP_DIR"/炫图达人*.bmp)
  [ -f "${found[0]}" ] || fail "no 炫图达人*.bmp in the program's folder"
  [ ${#found[@]} = 1 ] || fail "${#found[@]} saved pictures, not one"
  bmp=${found[0]}
  compgen -G "$RUN_DIR/*.bmp" >/dev/null && fail "a picture was saved in the working folder"
  log "saved: $(basename "$bmp")"
  local magic w h bpp
  magic=$(head -c 2 "$bmp")
  w=$(od -An -t d4 -j 18 -N 4 "$bmp" | tr -d ' ')
  h=$(od -An -t d4 -j 22 -N 4 "$bmp" | tr -d ' -')
  bpp=$(od -An -t u2 -j 28 -N 2 "$bmp" | tr -d ' ')
  [ "$magic" = BM ] && [ "$w" = 480 ] && [ "$h" = 852 ] && [ "$bpp" = 24 ] ||
    fail "saved file is '$magic' ${w}x${h} at $bpp bits, not a 480x852 24-bit BMP"
  n=$(ae "$bmp" "480x852+0+0" "$pre" "$CARD")
  [ "$n" = 0 ] || fail "the saved picture differs from the card on the screen in $n pixels"
  log "ok: the saved 480x852 24-bit BMP equals the card on the screen, pixel for pixel"
}

# Presses and releases the close button; the program must end with status 0.
close_and_check_exit() {
  local x=$1 y=$2 status
  click "$x" "$y"
  local end=$((SECONDS + WAIT))
  while program_alive && [ $SECONDS -lt $end ]; do sleep 0.1; done
  program_alive && fail "the program is still running after its close button was clicked"
  wait "$PROG_PID"
  status=$?
  PROG_PID=""
  [ "$status" = 0 ] || fail "the program ended with status $status"
  log "ok: the close button ended the program with status 0"
}

# Clicks 导入, types FILE's path into the open-file dialog and takes it with Return.
import_through_dialog() {
  local dialog
  # shellcheck disable=SC2086
  click $IMPORT
  dialog=$(find_window '^Open$' "the open-file dialog")
  sleep 0.3
  timeout "$WAIT" xdotool windowfocus --sync "$dialog" || fail "cannot focus the open-file dialog"
  xdotool type --delay 20 -- "$1" && xdotool key Return || fail "typing into the dialog"
  wait_until "$WAIT" "the open-file dialog to close" window_gone '^Open$'
}

make_picture() {     # FILE SIZE COLOUR
  convert -size "$2" "xc:#$3" "png24:$1" || fail "cannot make $1"
}
# halves FILE SIZE FIRST SECOND SIDE FORMAT [OPTIONS...]: two colours side by side (SIDE "left") or
# one above the other ("top").
halves() {
  local file=$1 size=$2 first=$3 second=$4 side=$5 format=$6 w h
  shift 6
  IFS=x read -r w h <<<"$size"
  local rect="$((w / 2)),0 $((w - 1)),$((h - 1))"
  [ "$side" = top ] && rect="0,$((h / 2)) $((w - 1)),$((h - 1))"
  convert -size "$size" "xc:#$first" -fill "#$second" -draw "rectangle $rect" "$@" "$format:$file" ||
    fail "cannot make $file"
}

# probes_near COLOUR "X Y"...: a new screenshot has about that colour (each channel within 12, as
# a JPEG keeps a plain colour) at each place.
probes_near() {
  local want=$1 p got i
  shift
  shot poll
  for p in "$@"; do
    # shellcheck disable=SC2086
    got=$(pixel "$LAST_SHOT" $p)
    for i in 0 2 4; do
      (( (16#${want:i:2} - 16#${got:i:2}) ** 2 <= 144 )) || return 1
    done
  done
}

# ---- The tests ----

test_window() {
  start_x
  # Every window created, moved and mapped on the screen, to see where the window first showed.
  xev -root -event substructure -event property >"$WORK/xev.log" 2>&1 &
  HELPER_PIDS+=("$!")
  wait_until "$WAIT" "xev to listen" xev_listens
  start_program
  local g
  g=$(window_geometry)
  [ "$g" = "0 0 $WIN_W $WIN_H" ] || fail "window at/size '$g', not '0 0 $WIN_W $WIN_H'"
  log "ok: window at 0,0, $WIN_W x $WIN_H"
  # Motif hints: flags, functions, decorations, ...; the decorations flag set and none asked for.
  local hints
  hints=$(xprop -id "$WIN" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r mflags _ mdeco _ <<<"$hints"
  [ -n "$hints" ] && (((mflags & 2) != 0)) && ((mdeco == 0)) || fail "not undecorated: _MOTIF_WM_HINTS '$hints'"
  log "ok: undecorated (_MOTIF_WM_HINTS $hints)"
  # Where it was when it was mapped: the last place that xev saw it created or moved to before
  # its MapNotify.
  local first
  first=$(awk -v w="$(printf 'window 0x%x,' "$WIN")" 'BEGIN { RS = "" }
    index($0, w) && /^(CreateNotify|ConfigureNotify)/ { match($0, /\([-0-9]+,[-0-9]+\)/); at = substr($0, RSTART, RLENGTH) }
    index($0, w) && /^MapNotify/ { print at; exit }' "$WORK/xev.log")
  [ "$first" = "(0,0)" ] || fail "the window was first shown at '$first', not at (0,0)"
  log "ok: first shown at 0,0"
  shot start
  local start=$LAST_SHOT
  [ "$(pixel "$start" 700 500)" = 000000 ] || fail "something is drawn right of the window"
  [ "$(pixel "$start" 5 500)" != 000000 ] || fail "the window is not drawn at the screen's left"

  # A press on the title and a drag moves the window along.
  # shellcheck disable=SC2086
  drag $TITLE $((${TITLE% *} + 100)) $((${TITLE#* } + 50))
  wait_until "$WAIT" "the window to follow the drag" geometry_is "100 50 $WIN_W $WIN_H"
  settle
  log "ok: a drag on the title moved the window by +100,+50"
  local n
  n=$(ae "$start" "${WIN_W}x${WIN_H}+0+0" "$LAST_SHOT" "${WIN_W}x${WIN_H}+100+50")
  [ "$n" = 0 ] || fail "the moved window does not look as before ($n pixels differ)"
  log "ok: the window shows the same picture at its new place"

  # A press on the close button, released elsewhere, closes nothing.
  local cx=$((${CLOSE% *} + 100)) cy=$((${CLOSE#* } + 50))
  drag $cx $cy $((cx - 300)) $((cy + 200))
  sleep 0.5
  program_alive || fail "the program ended on a press on the close button released elsewhere"
  [ "$(window_geometry)" = "100 50 $WIN_W $WIN_H" ] || fail "the window moved on a press on the close button"
  log "ok: press on the close button released elsewhere: still open, still in place"

  # A press on a free spot of the panel moves the window too: back to 0,0.
  # shellcheck disable=SC2086
  drag $((${FREE_SPOT% *} + 100)) $((${FREE_SPOT#* } + 50)) $FREE_SPOT
  wait_until "$WAIT" "the window to follow a drag from a free spot" geometry_is "0 0 $WIN_W $WIN_H"
  log "ok: a drag on a free spot moved the window back to 0,0"

  # shellcheck disable=SC2086
  close_and_check_exit $CLOSE
}

test_typing() {
  start_x
  start_program
  local before
  shot start; before=$LAST_SHOT
  # Chinese as well: xdotool types what the keyboard map lacks through a spare key code.
  type_and_generate "$NAME_BOX" "$NAME_LINE" "测试Ab" "the name line"
  expect_changed "$before" "$NAME_BOX_RECT" "the name box shows what was typed"
  expect_same "$before" "$INTRO_LINE" "the introduction line stays"
  expect_same "$before" "$AGE_LINE" "the age line stays"
  # 滚动条EX1: +31 px takes the thumb 3/4 along (position 60), so the seal goes to 331 + 60.
  slide_badge "$TICK_THUMB" 31 $TICK_W $TICK_H $TICK_X $((TICK_X + 60)) $TICK_Y "the tick seal"
  # The right arrow adds 5 (the arrow step): the seal goes 5 px further.
  local at60
  at60=$LAST_SHOT
  # shellcheck disable=SC2086
  click $TICK_RIGHT_ARROW
  local seal_then="${TICK_W}x${TICK_H}+$((TICK_X + 60))+$TICK_Y" seal_now="${TICK_W}x${TICK_H}+$((TICK_X + 65))+$TICK_Y" n
  wait_until "$WAIT" "the seal to move on the right arrow" region_differs "$at60" "$seal_then"
  settle
  n=$(ae "$at60" "$seal_then" "$LAST_SHOT" "$seal_now" 20)
  [ "$n" -le $((TICK_W * TICK_H / 20)) ] || fail "the right arrow did not move the seal 5 px ($n px unlike)"
  log "ok: the right arrow moved the seal 5 px on"
  program_alive || fail "the program ended"
}

test_save() {
  start_x
  start_program
  save_and_check
  program_alive || fail "the program ended after saving"
}

test_drop() {
  start_x
  start_program
  # A file manager that allows copying and moving and, when told "move", removes the original; then
  # one that allows moving only. The program answers copy, or nothing: never move. Ctrl+Shift asks
  # for no drop at all, and a source that only moves gets none. Each file has a colour of its
  # own, so that each drop shows; and a name with a space and Chinese, so that it crosses XDND
  # percent-encoded.
  local keys source colour result n=0
  while read -r keys source colour result; do
    n=$((n + 1))
    local file="$WORK/拖入 背景$n.png" options=()
    make_picture "$file" 48x48 "${colour#stays-}"
    [ "$source" = move-only ] && options=(--move-only)
    [ "${colour%%-*}" = stays ] && colour=stays
    drop_file "$file" "$colour" "$keys" "248 300" "${options[@]}"
    [ "$DRAG_RESULT" = "$result" ] || fail "the drag source's drop result is $DRAG_RESULT, not $result"
  done <<'CASES'
none        copy-move  20C040         1
ctrl        copy-move  C04020         1
shift       copy-move  2040C0         1
ctrl+shift  copy-move  stays-E0E020   0
none        move-only  stays-8020A0   0
shift       move-only  stays-20A0A0   0
CASES
  program_alive || fail "the program ended after the drops"
}

# Whatever unit is under the pointer (the five edit boxes, 生成图片, the label 标签EX2), the drop
# goes to the window's drop target: a file sets the background, and the edit boxes never take
# what is dropped as text. The file is offered as text too, as pcmanfm-qt does.
test_drop_units() {
  start_x
  start_program
  local at what keys colour n=0 before
  while read -r at what keys colour; do
    n=$((n + 1))
    at=${at/,/ }
    if [ "$what" = file ]; then
      make_picture "$WORK/picture$n.png" 48x48 "${colour#stays-}"
      [ "${colour%%-*}" = stays ] && colour=stays
      drop_file "$WORK/picture$n.png" "$colour" "$keys" "$at" --also-text
      before=$DROP_BEFORE
    else
      settle; before=$LAST_SHOT
      if [ "$what" = text ]; then
        carry_drag "$keys" "$at" --text "dropped text"
      else
        carry_drag "$keys" "$at" --link "http://www.example.com/dropped.png"
      fi
      settle
      expect_same "$before" "$CARD" "a dropped $what leaves the card as it was"
    fi
    expect_same "$before" "$EDIT_BOXES" "the edit boxes keep their texts after a drop at $at"
  done <<CASES
${NAME_BOX/ /,}        file  none        20C040
${INTRO_BOX/ /,}       file  none        C04020
${BADGE_LINE_BOX/ /,}  file  none        2040C0
${AGE_BOX/ /,}         file  none        E0E020
${ACCOUNT_BOX/ /,}     file  none        8020A0
${GENERATE/ /,}        file  none        20A0A0
${NAME_LABEL/ /,}      file  none        A02060
${NAME_BOX/ /,}        file  ctrl+shift  stays-60A020
${INTRO_BOX/ /,}       text  none        -
${NAME_BOX/ /,}        link  none        -
CASES
  program_alive || fail "the program ended after the drops"
}

test_main_road() {
  start_x
  make_picture "$WORK/fetched.png" 100x100 1040E0
  "$AVATAR_PROXY" "$WORK/fetched.png" "$WORK/proxy.port" "$WORK/proxy.log" >"$WORK/proxy.out" 2>&1 &
  PROXY_PID=$!
  wait_until "$WAIT" "the avatar proxy to listen" test -s "$WORK/proxy.port"
  local port
  port=$(head -n1 "$WORK/proxy.port")
  log "avatar proxy on 127.0.0.1:$port"
  start_program "http_proxy=http://127.0.0.1:$port" "no_proxy="

  local start
  shot start; start=$LAST_SHOT
  type_and_generate "$NAME_BOX" "$NAME_LINE" "Lumen 测试" "the name line"
  type_and_generate "$INTRO_BOX" "$INTRO_LINE" "hello from e2e" "the introduction line"
  type_and_generate "$BADGE_LINE_BOX" "$BADGE_LINE" "Q42" "the line beside the badge"
  type_and_generate "$AGE_BOX" "$AGE_LINE" "30岁丨女" "the age line"
  local account=987654321 typed
  settle; typed=$LAST_SHOT
  type_into "$ACCOUNT_BOX" "$account"
  # shellcheck disable=SC2086
  click $GENERATE
  settle
  expect_same "$typed" "$CARD" "the account number stays off the card"

  # Both sliders: 滚动条EX1 3/4 along (position 60), 滚动条EX2 to its far end (position 80).
  slide_badge "$TICK_THUMB" 31 $TICK_W $TICK_H $TICK_X $((TICK_X + 60)) $TICK_Y "the tick seal"
  slide_badge "$SHOP_THUMB" 80 $SHOP_W $SHOP_H $SHOP_X $((SHOP_X + 80)) $SHOP_Y "the shop badge"

  ornament_goes_and_comes_back

  make_picture "$WORK/background.png" 480x852 20C040
  drop_file "$WORK/background.png" 20C040 none "248 300"

  # The open-file dialog, cancelled: nothing changes.
  local before_dialog dialog
  settle; before_dialog=$LAST_SHOT
  # shellcheck disable=SC2086
  click $IMPORT
  dialog=$(find_window '^Open$' "the open-file dialog")
  sleep 0.3
  shot dialog
  press_key_in "$dialog" Escape
  wait_until "$WAIT" "the open-file dialog to close on Escape" window_gone '^Open$'
  settle
  expect_same "$before_dialog" "$CARD" "a cancelled open-file dialog changes nothing"

  # The avatar through the open-file dialog.
  make_picture "$WORK/avatar.png" 100x100 E02030
  import_through_dialog "$WORK/avatar.png"
  wait_until "$WAIT" "the imported avatar to show" probes_are E02030 "${AVATAR_PROBES[@]}"
  settle
  expect_colour E02030 "the imported picture is the avatar" "${AVATAR_PROBES[@]}"

  # The avatar from the avatar service, through the loopback proxy.
  # shellcheck disable=SC2086
  click $FETCH
  wait_until "$WAIT" "the avatar request" test -s "$WORK/proxy.log"
  local want="GET http://q.qlogo.cn/headimg_dl?bs=qq&dst_uin=$account&src_uin=www.nuanyingbao.example&fid=blog&spec=100 HTTP/1.0"
  local got
  got=$(head -n1 "$WORK/proxy.log" | tr -d '\r')
  [ "$got" = "$want" ] || fail "the avatar request was '$got', not '$want'"
  log "ok: asked the avatar service for $account"
  wait_until "$WAIT" "the fetched avatar to show" probes_are 1040E0 "${AVATAR_PROBES[@]}"
  settle
  expect_colour 1040E0 "the fetched picture is the avatar" "${AVATAR_PROBES[@]}"

  # 刷新图片 redraws the age line: the card stays as it is.
  local before_refresh
  before_refresh=$LAST_SHOT
  # shellcheck disable=SC2086
  click $REFRESH
  sleep 0.3
  settle
  expect_same "$before_refresh" "$CARD" "刷新图片 leaves the card as it is"

  save_and_check click
  close_and_check_exit $CLOSE
}

# Names that are not UTF-8, as unpacking an archive made elsewhere leaves them: a Latin-1 "café"
# beside a look-alike "caf", and 图片保存 in GBK beside what is left of it without the bytes that are
# not UTF-8. The program in such a folder saves there and nowhere else, and says so with
# replacement marks for what it cannot spell; a picture whose name is 头像 in GBK, dropped from a
# file manager, becomes the background.
test_odd_names() {
  start_x
  local folder look_alike picture
  while read -r folder look_alike; do
    folder=$(printf "$folder") look_alike=$(printf "$look_alike")
    APP_DIR=$WORK/$folder
    mkdir -p "$APP_DIR" "$WORK/$look_alike"
    start_program
    save_and_check
    [ -z "$(ls -A "$WORK/$look_alike")" ] || fail "the look-alike folder got a file"
    picture=$WORK/$(printf '\xcd\xb7\xcf\xf1')-$RANDOM.png
    make_picture "$picture" 48x48 C04080
    drop_file "$picture" C04080 none "248 300"
    # shellcheck disable=SC2086
    close_and_check_exit $CLOSE
  done <<'CASES'
caf\xe9 caf
\xcd\xbc\xc6\xac\xb1\xa3\xb4\xe6 \xcd\xbc\xc6\xac
CASES
}

# An avatar service whose answer never ends (a body streamed as fast as the program takes it) has
# the window only for a while: the fetch stops at its size cap, the avatar is cleared, the peak
# memory of the program rises by little more than that cap, and the window answers again: the
# next fetch shows its picture.
test_fetch_bounds() {
  start_x
  make_picture "$WORK/fetched.png" 100x100 1040E0
  "$AVATAR_PROXY" "$WORK/fetched.png" "$WORK/proxy.port" "$WORK/proxy.log" --endless-first >"$WORK/proxy.out" 2>&1 &
  PROXY_PID=$!
  wait_until "$WAIT" "the avatar proxy to listen" test -s "$WORK/proxy.port"
  start_program "http_proxy=http://127.0.0.1:$(head -n1 "$WORK/proxy.port")" "no_proxy="

  local cap=$((64 * 1024 * 1024)) margin=$((32 * 1024 * 1024)) rss peak
  # From here on the peak counts only what comes next.
  echo 5 >"/proc/$PROG_PID/clear_refs" || fail "cannot reset the program's peak memory"
  rss=$(awk '/^VmRSS:/ { print $2 * 1024 }' "/proc/$PROG_PID/status")
  # shellcheck disable=SC2086
  click $FETCH
  wait_until "$WAIT" "the avatar request" test -s "$WORK/proxy.log"
  wait_until "$WAIT" "the endless answer to clear the avatar" probes_are FFFFFF "${AVATAR_PROBES[@]}"
  peak=$(awk '/^VmHWM:/ { print $2 * 1024 }' "/proc/$PROG_PID/status")
  log "peak memory rose by $(((peak - rss) >> 20)) MiB"
  [ $((peak - rss)) -le $((cap + margin)) ] || fail "the peak memory rose by $(((peak - rss) >> 20)) MiB"

  # shellcheck disable=SC2086
  click $FETCH
  wait_until "$WAIT" "the fetched avatar to show" probes_are 1040E0 "${AVATAR_PROBES[@]}"
  [ "$(wc -l <"$WORK/proxy.log")" -eq 2 ] || fail "expected two avatar requests: $(cat "$WORK/proxy.log")"
  log "ok: the window answers again after a never-ending answer"
  # shellcheck disable=SC2086
  close_and_check_exit $CLOSE
}

# An idle program sleeps: with nothing to do, its main thread is woken only now and then, never
# at the pace of a redraw timer (50 times a second); a change the timer composes still shows, and
# then it sleeps again.
IDLE_SECONDS=5
IDLE_WAKES_PER_SECOND=5   # a tenth of the timer's pace: room for whatever else wakes it
test_idle() {
  start_x
  start_program
  expect_asleep "after start-up"
  # The redraw timer composes where the ornament was, and where it is again.
  ornament_goes_and_comes_back
  expect_asleep "after a change"
  program_alive || fail "the program ended"
}
# How often the program's main thread has given up the processor to wait: once for each time it
# was woken.
main_thread_waits() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$PROG_PID/status"; }
expect_asleep() {    # WHEN
  local before after woken
  sleep 1   # what the last step started comes to its end
  before=$(main_thread_waits)
  sleep "$IDLE_SECONDS"
  after=$(main_thread_waits)
  [ -n "$before" ] && [ -n "$after" ] || fail "cannot read the program's context switches"
  woken=$((after - before))
  [ "$woken" -le $((IDLE_SECONDS * IDLE_WAKES_PER_SECOND)) ] ||
    fail "idle $1, the program was woken $woken times in ${IDLE_SECONDS}s"
  log "ok: idle $1, the program was woken $woken times in ${IDLE_SECONDS}s"
}

# Pictures as users have them, dropped from a file manager or imported through the dialog: a
# phone's photo, stored on its side with an orientation tag, shows upright; so does a photo taken
# upside down, as the avatar; a 6000 x 6000 GIF and a WebP wallpaper show as well.
test_pictures() {
  require_tools e2e exiftool cwebp
  start_x
  start_program
  local photo=$WORK/IMG_0001.jpg
  # Left half red, right half blue as stored; turned a quarter clockwise, the red half is on top.
  halves "$photo" 1600x1200 D02828 2850D0 left jpg -quality 95
  exiftool -q -n -Orientation=6 -overwrite_original "$photo" || fail "exiftool cannot tag $photo"
  settle
  carry_drag none "248 300" "$photo"
  wait_until "$WAIT" "the photo to show upright" upright_background D02828 2850D0
  settle
  upright_background D02828 2850D0 || fail "the dropped photo is not upright"
  log "ok: the dropped photo shows upright (red above, blue below)"

  halves "$WORK/大图.gif" 6000x6000 20C040 C04020 top gif +dither
  settle
  carry_drag none "248 300" "$WORK/大图.gif"
  wait_until "$WAIT" "the 6000 x 6000 GIF to show" upright_background 20C040 C04020
  settle
  expect_colour 20C040 "the 6000 x 6000 GIF's upper half" "${BACKGROUND_PROBES[@]}"
  expect_colour C04020 "the 6000 x 6000 GIF's lower half" "$BELOW_PANEL"

  make_picture "$WORK/wallpaper.png" 1920x1080 2040C0
  cwebp -quiet -lossless "$WORK/wallpaper.png" -o "$WORK/壁纸.webp" || fail "cwebp failed"
  settle
  carry_drag none "248 300" "$WORK/壁纸.webp"
  wait_until "$WAIT" "the WebP wallpaper to show" probes_are 2040C0 "${BACKGROUND_PROBES[@]}"
  settle
  expect_colour 2040C0 "the WebP wallpaper is the background" "${BACKGROUND_PROBES[@]}" "$BELOW_PANEL"

  # An avatar photo stored upside down (orientation 3): the upper half as stored shows below.
  local avatar=$WORK/avatar.jpg
  halves "$avatar" 800x600 E0A020 8020C0 top jpg -quality 95
  exiftool -q -n -Orientation=3 -overwrite_original "$avatar" || fail "exiftool cannot tag $avatar"
  import_through_dialog "$avatar"
  wait_until "$WAIT" "the avatar to show upright" upright_avatar 8020C0 E0A020
  settle
  upright_avatar 8020C0 E0A020 || fail "the imported photo is not upright"
  log "ok: the imported avatar shows upright (violet above, yellow below)"
  program_alive || fail "the program ended"
}
upright_background() { probes_near "$1" "${BACKGROUND_PROBES[@]}" && probes_near "$2" "$BELOW_PANEL"; }
upright_avatar() { probes_near "$1" "$AVATAR_TOP" && probes_near "$2" "$AVATAR_BOTTOM"; }

case "$TEST" in
  window | typing | save | drop | drop_units | main_road | odd_names | fetch_bounds | idle | pictures) "test_$TEST" ;;
  *) echo "unknown test: $TEST" >&2; exit 2 ;;
esac
FAILED=0
log "PASS"
exit 0
