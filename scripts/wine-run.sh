#!/usr/bin/env bash
# Starts a Windows test program under Wine: the emulator CTest puts before
# every Windows test and test listing (tests/CMakeLists.txt).
#   wine-run.sh <wine> <program.exe> [arguments...]
#
# Wine now and then ends a start before the program runs, most often when
# many start at once in a fresh prefix: the loader gives up (a DLL it did
# not map, a failed process start), prints nothing with WINEDEBUG=-all and
# exits with the low byte of its NTSTATUS in a few milliseconds. A program
# built with gtest_main prints its first line before any test code runs, so
# a start that ended with a non-zero status and no output at all never ran
# the program; only such a start is made again, at most
# DRAWDRILL_WINE_STARTS times in all (default 3). A run that printed anything
# ends with its own status, passed or failed, on the first start.
set -uo pipefail
# No message box for a fatal failure: nobody would close it (see wine-env.sh).
export DRAWDRILL_NO_DIALOG=1
wine=$1
shift
starts=${DRAWDRILL_WINE_STARTS:-3}
tmp=$(mktemp -d "${TMPDIR:-/tmp}/drawdrill-wine-run-XXXXXX")
trap 'rm -rf "$tmp"' EXIT

for ((start = 1; ; start++)); do
  # The program's output goes on as it comes (CTest reads the same pipes);
  # the copies only show whether there was any.
  exec 4> >(exec tee "$tmp/out")
  outcopy=$!
  exec 5> >(exec tee "$tmp/err" >&2)
  errcopy=$!
  "$wine" "$@" >&4 2>&5 4>&- 5>&-
  status=$?
  exec 4>&- 5>&-
  # The copies end when the last holder of the program's output pipes lets
  # go. Under Wine a process the test started (a death test's child, a
  # service Wine started on demand) has been seen to hold them for minutes
  # after the program itself ended with its result; the result is the
  # program's, so the copies get a while to drain and are then ended.
  for ((tick = 0; tick < 500; tick++)); do
    kill -0 "$outcopy" 2>/dev/null || kill -0 "$errcopy" 2>/dev/null || break
    sleep 0.02
  done
  if kill -0 "$outcopy" 2>/dev/null || kill -0 "$errcopy" 2>/dev/null; then
    echo "wine-run: $1 ended with status $status, but another process still" \
         "holds its output 10 s later; not waiting for it" >&2
    kill "$outcopy" "$errcopy" 2>/dev/null
  fi
  wait "$outcopy" "$errcopy" 2>/dev/null
  if ((status == 0)) || [[ -s "$tmp/out" || -s "$tmp/err" ]] || ((start >= starts)); then
    [[ -s "$tmp/out" || -s "$tmp/err" ]] || ((status == 0 || start == 1)) ||
      echo "wine-run: $1 did not start in $start starts (status $status)" >&2
    exit "$status"
  fi
  echo "wine-run: wine ended with status $status and no output: $1 did not start;" \
       "starting it again ($((start + 1)) of $starts)" >&2
  sleep "0.$((2 * start))"
done
