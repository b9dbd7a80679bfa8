#!/bin/bash
# Where the drill's main thread spends its time, by phase: runs ProgramTiming
# (8 rounds, 1920 x 1080, Mesa's software renderer), samples the program's
# main thread alone with perf (2 kHz, DWARF call graphs) and splits the
# samples into waiting, turning and results with uprobes on the round
# controller's phase changes. Needs root, linux-perf, binutils and python3.
#
#   bench/profile/main-thread.sh <build dir> [program folder] [seconds]
set -euo pipefail
build=${1:?build dir}
folder=${2:-$build/drawdrill}
seconds=${3:-25}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d /tmp/drawdrill-profile-XXXXXX)

"$build/bench/ProgramTiming" 8 "$folder" >"$out/timing.txt" 2>&1 &
timing=$!
pid=
for _ in $(seq 1 400); do
  pid=$(pgrep -P "$timing" -x drawdrill | head -n1 || true)
  [[ -n "$pid" ]] && break
  sleep 0.05
done
[[ -n "$pid" ]] || { echo "the program did not start" >&2; exit 1; }
exe=$(readlink "/proc/$pid/exe")
# Return addresses of the round controller's calls whose draws are tail
# calls (the backdrop's and the stretch's draws show no frame of their own).
sites=$(objdump -d -C --no-show-raw-insn "$exe" | awk '
  /^[0-9a-f]+ <GameBase::render\(float\)>:/ { inside = 1; next }
  inside && /^$/ { inside = 0 }
  inside && pending { sub(":", "", $1); print pending "=" $1; pending = "" }
  inside && /call.*<Background::draw\(\)>/ { pending = "backdrop" }
  inside && /call.*<Display::present\(\)>/ { pending = "present" }' | paste -sd, -)
symbol() { nm "$exe" | awk -v s="$1" '$3 == s { print $1 }'; }
probes=()
for p in "start=_ZN8GameBase13startShootingEv" "end=_ZN8GameBase8endRoundEf" "reset=_ZN8GameBase10resetRoundEv"; do
  perf probe -q -x "$exe" -a "dd${p%%=*}=0x$(symbol "${p#*=}")"
  probes+=(-e "probe_drawdrill:dd${p%%=*}")
done
trap 'perf probe -q -d "probe_drawdrill:dd*" || true' EXIT
sleep 2
perf record -q -o "$out/perf.data" -t "$pid" -F 2000 --call-graph dwarf,24576 -e cpu-clock "${probes[@]}" \
  -- sleep "$seconds" >/dev/null 2>&1
wait "$timing" || true
perf script -i "$out/perf.data" -F time,event,ip,sym,dso 2>/dev/null >"$out/samples.txt"
python3 "$here/main-thread.py" "$out/samples.txt" "$sites"
grep -E "processor time|^waiting|^turning|^results|^all probed" "$out/timing.txt"
echo "samples and timing: $out"
