#!/usr/bin/env bash
# Builds the optimised program into build/drawdrill/ and starts the drill.
# Arguments are passed to the program ("TestMode" for a 1280 x 720 window).
# Without a display (no DISPLAY set) it starts a virtual one, says which and
# how to reach it, and takes it down again when the drill ends.
#   DRAWDRILL_JOBS=N          parallel build jobs (default: every core)
#   DRAWDRILL_RUN_PROGRAM=P   start the program P as built elsewhere instead
#                             of building (the tests run this script so)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

if [[ -n "${DRAWDRILL_RUN_PROGRAM:-}" ]]; then
  program="$DRAWDRILL_RUN_PROGRAM"
else
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  # The program, its data and the camera simulator that drives it; the
  # tests and benchmarks are test.sh's.
  cmake --build "$build" -j "${DRAWDRILL_JOBS:-$(nproc)}" --target drawdrill drawdrill_data camsim
  program="$build/drawdrill/drawdrill"
fi
camsim="$(dirname "$(dirname "$program")")/tools/camsim"

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$program" "$@"
fi

if [[ ! -d /dev/snd && -z "${ALSOFT_DRIVERS:-}" ]]; then
  # Without a sound device the drill cannot open one and stops; play into
  # OpenAL Soft's silent output instead.
  echo "run: no sound device found; sound goes to OpenAL Soft's null output"
  export ALSOFT_DRIVERS=null
fi

# The virtual display runs in a session of its own: Ctrl+C in this terminal
# reaches the drill, which then ends as its own quit button ends it, but not
# the display under it, which would otherwise go first and take the drill
# down with an X error. Xvfb picks a free display number and writes it to
# the pipe; it listens on its local socket only.
fifo=$(mktemp -u "${TMPDIR:-/tmp}/drawdrill-display.XXXXXX")
mkfifo "$fifo"
setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t 20 number <"$fifo" || true
rm -f "$fifo"
if [[ -z "$number" ]]; then
  echo "run: the virtual display (Xvfb) did not start" >&2
  kill "$xvfb" 2>/dev/null || true
  exit 1
fi
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
# Ctrl+C is the drill's to handle; this script only waits for it to end.
trap ':' INT TERM HUP

export DISPLAY=":$number"
echo "run: no display found; the drill runs on the virtual display $DISPLAY (Xvfb, 1920 x 1080)"
echo "run: reach it with DISPLAY=$DISPLAY, for example"
echo "run:   DISPLAY=$DISPLAY xdotool search --name Drawdrill windowfocus key Return   (Enter: Start)"
echo "run:   DISPLAY=$DISPLAY xwd -root -silent > screen.xwd   (a screenshot)"
echo "run:   $camsim --wait-active 330,450   (a camera shot at Start)"
echo "run: Ctrl+C ends the drill"

status=0
"$program" "$@" || status=$?
exit "$status"
