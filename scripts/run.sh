#!/usr/bin/env bash
# Builds the optimised program into build/drawdrill/ and starts the drill.
# Arguments are passed to the program ("TestMode" for a 1280 x 720 window).
# Without a display (no DISPLAY set) it starts a virtual one and says so.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

program="$build/drawdrill/drawdrill"

if [[ -z "${DISPLAY:-}" ]]; then
  echo "run: no display found; starting the drill on a virtual display (Xvfb)"
  if [[ ! -d /dev/snd && -z "${ALSOFT_DRIVERS:-}" ]]; then
    # Without a sound device the drill cannot open one and stops; play into
    # OpenAL Soft's silent output instead.
    echo "run: no sound device found; sound goes to OpenAL Soft's null output"
    export ALSOFT_DRIVERS=null
  fi
  exec xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" "$program" "$@"
fi
exec "$program" "$@"
