#!/usr/bin/env bash
# Builds the benchmarks, installs their peer programs if missing, makes the input pictures and runs
# every figure side by side with its peer, then prints one line per figure.
#
#   bench/run_benchmarks.sh [BUILD_DIR]      default BUILD_DIR: build-bench (RelWithDebInfo)
#   BENCH_RUNS=N                             repetitions per figure (default 9; medians are used)
#
# Exits 1 when a figure misses its goal, 2 when something could not be run.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
mkdir -p "$build"
build=$(cd "$build" && pwd)
runs=${BENCH_RUNS:-9}

# The peers: djpeg/cjpeg/jpegtran and ImageMagick's convert.
missing=()
for tool in djpeg cjpeg jpegtran; do command -v "$tool" >/dev/null || { missing+=(libjpeg-turbo-progs); break; }; done
[[ -x /usr/bin/convert ]] || missing+=(imagemagick)
if ((${#missing[@]})); then
  as_root=(env DEBIAN_FRONTEND=noninteractive)
  ((EUID == 0)) || as_root=(sudo "${as_root[@]}")
  echo "installing ${missing[*]}"
  # A machine that never fetched the package lists needs them first.
  "${as_root[@]}" apt-get install -y "${missing[@]}" >/dev/null ||
    { "${as_root[@]}" apt-get update >/dev/null && "${as_root[@]}" apt-get install -y "${missing[@]}" >/dev/null; }
fi
# The real ImageMagick, never a wrapper earlier in PATH: its start-up would count against it.
convert=/usr/bin/convert

# Build only what the benchmarks need.
build_log=$build/bench-build.log
if [[ ! -f $build/CMakeCache.txt ]]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    >"$build_log" 2>&1 || { cat "$build_log"; exit 2; }
fi
cmake --build "$build" --target bench_make_inputs peak_rss minimal_window bench_program_start bench_startup \
  bench_compose bench_picture bench_save >"$build_log" 2>&1 || { cat "$build_log"; exit 2; }
bin=$build/bench
echo "build: $build ($(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" | cut -d= -f2))"

# The input pictures, made once per build folder.
inputs=$build/bench-inputs
mkdir -p "$inputs"
baseline=$inputs/photo_6000x4000_baseline.jpg
progressive=$inputs/photo_6000x4000_progressive.jpg
tiny=$inputs/tiny_16x16.jpg
huge=$inputs/declares_30000x30000.jpg
if [[ ! -s $baseline ]]; then
  echo "making a 6000 x 4000 photo-like JPEG"
  "$bin/bench_make_inputs" photo 6000 4000 | cjpeg -quality 90 -optimize >"$baseline.part"
  mv "$baseline.part" "$baseline"
fi
if [[ ! -s $progressive ]]; then
  # The same picture, losslessly rewritten as progressive.
  jpegtran -progressive -copy none "$baseline" >"$progressive.part"
  mv "$progressive.part" "$progressive"
fi
if [[ ! -s $huge ]]; then
  "$bin/bench_make_inputs" photo 16 16 | cjpeg -quality 90 >"$tiny"
  "$bin/bench_make_inputs" declare 30000 30000 "$tiny" "$huge"
fi
# A GIF as a drawing or a chart is kept, of 32 flat colours (a GIF of a photo would be a dithered
# 256-colour one, and many times larger); a photo as an uncompressed 24-bit BMP.
large_gif=$inputs/poster_6000x6000.gif
large_bmp=$inputs/photo_12000x9000.bmp
if [[ ! -s $large_gif ]]; then
  echo "making a 6000 x 6000 GIF"
  "$bin/bench_make_inputs" poster 6000 6000 | "$convert" ppm:- +dither "gif:$large_gif.part"
  mv "$large_gif.part" "$large_gif"
fi
if [[ ! -s $large_bmp ]]; then
  echo "making a 12000 x 9000 BMP"
  "$bin/bench_make_inputs" photo-bmp 12000 9000 >"$large_bmp.part"
  mv "$large_bmp.part" "$large_bmp"
fi

out=$build/bench-out
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
log=$build/bench-results.txt
: >"$log"
status=0
run() {
  echo "== $1"
  shift
  # Qt's notes on the offscreen platform say nothing about the figures.
  if ! "$@" 2> >(grep -v -e 'propagateSizeHints' -e 'XDG_RUNTIME_DIR' >&2) | tee -a "$log"; then
    echo "FAILED TO RUN: $*" | tee -a "$log"
    status=2
  fi
}
echo "platform $QT_QPA_PLATFORM, $(nproc) cores, $runs runs per figure"
run "start-up and idle memory (figures 1, 2)" "$bin/bench_startup" "$runs"
run "composition (figures 3, 4)" "$bin/bench_compose" $((runs * 5))
run "24 MP picture and the oversized one (figures 5, 6)" \
  "$bin/bench_picture" "$baseline" "$progressive" "$huge" "$tiny" "$convert" "$out" "$runs"
run "save and the whole road (figures 7, 8)" "$bin/bench_save" "$baseline" "$progressive" "$convert" "$out" "$runs"
run "6000 x 6000 GIF and 12000 x 9000 BMP (figures 9, 10)" \
  "$bin/bench_picture" --large "$large_gif" "$large_bmp" "$convert" "$out" "$runs"
rm -rf "$out"

echo
echo "== figures (ratio = ours / peer, lower is better)"
grep '^RESULT ' "$log" | sed 's/^RESULT //'
if grep -q '^RESULT .* FAIL ' "$log" && ((status == 0)); then status=1; fi
exit "$status"
