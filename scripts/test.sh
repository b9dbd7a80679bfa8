#!/usr/bin/env bash
# Builds the tree once with AddressSanitizer + UndefinedBehaviorSanitizer and
# runs every test on that build under a virtual display, then builds the
# libFuzzer targets with clang and runs each for a bounded time, then
# cross-builds the Windows program and its tests and runs those under Wine
# (with the Windows end-to-end round among the Linux tests).
#   DRAWDRILL_TEST_FILTER=regex   run only the matching CTest tests
#   DRAWDRILL_FUZZ_SECONDS=N      seconds each fuzz target runs (default 20)
#   DRAWDRILL_JOBS=N              parallel build jobs, and one more test job
#                                 (default: every core)
#   DRAWDRILL_SKIP_WINDOWS=1      leave the Windows build and its tests out
#                                 (quick local loops; CI never sets it)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
windows=1
[[ "${DRAWDRILL_SKIP_WINDOWS:-0}" != 0 ]] && windows=0
if ((windows)); then
  "$root/scripts/setup.sh" windows
else
  "$root/scripts/setup.sh"
fi

build="$root/build-test"
fuzzbuild="$root/build-fuzz"
winbuild="$root/build-win"
jobs=${DRAWDRILL_JOBS:-$(nproc)}
# One test more than there are cores: many tests spend part of their time
# waiting on the clock (a round's delays, frames paced at the display's
# rate, a program starting under Wine), and with one a core the cores idle
# through those waits. The fuzz targets run for a fixed time and get a core
# each.
test_jobs=$((jobs + 1))

windows_dir=""
if ((windows)); then
  DRAWDRILL_JOBS=$jobs "$root/scripts/build-windows.sh" --tests
  windows_dir="$winbuild/drawdrill"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
      -DDRAWDRILL_SANITIZE=ON -DDRAWDRILL_WERROR=ON \
      -DDRAWDRILL_WINDOWS_PROGRAM_DIR="$windows_dir" >/dev/null
cmake --build "$build" -j "$jobs"

cmake -S "$root" -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DDRAWDRILL_FUZZ=ON -DDRAWDRILL_FUZZ_SECONDS="${DRAWDRILL_FUZZ_SECONDS:-20}" >/dev/null
cmake --build "$fuzzbuild" -j "$jobs" --target drawdrill_fuzz_targets

supp="$root/tests/support/sanitizer"
# intercept_tls_get_addr=0: this glibc's dynamic TLS confuses ASan's tracking
# of Mesa's thread data, and LeakSanitizer's tracer then crashes at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A sound device that needs no hardware; tests that listen to the output
# point ALSOFT_CONF at a wave-file configuration of their own.
export ALSOFT_DRIVERS=null
# Mesa's software renderer starts one thread per core in every GL test; with
# many tests in parallel that only oversubscribes the machine and starves
# LeakSanitizer's stop-the-world pass at exit.
export LP_NUM_THREADS=2

filter=()
[[ -n "${DRAWDRILL_TEST_FILTER:-}" ]] && filter=(-R "$DRAWDRILL_TEST_FILTER")

status=0
# -noreset: without it the server resets whenever its last client leaves, and
# a test that connects during the reset finds no display (SDL then falls back
# to a driver without GLX and the test fails for no fault of the code).
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  ctest --test-dir "$build" -j "$test_jobs" --output-on-failure "${filter[@]}" | tee "$build/ctest.log" || status=1
ctest --test-dir "$fuzzbuild" -j "$jobs" --output-on-failure "${filter[@]}" | tee "$fuzzbuild/ctest.log" || status=1

# The Windows tests under Wine, on an X server and Wine prefix of this run.
# Tests listed in tests/windows-known-failures.txt are left out and counted.
known=0
if ((windows)); then
  source "$root/scripts/wine-env.sh"
  trap wine_stop EXIT
  wine_start "$winbuild"
  mapfile -t patterns < <(grep -v '^\s*#' "$root/tests/windows-known-failures.txt" | awk 'NF { print $1 }')
  known=${#patterns[@]}
  exclude=$(IFS='|'; echo "^(${patterns[*]})\$")
  winstatus=0
  ctest --test-dir "$winbuild" -j "$test_jobs" --output-on-failure "${filter[@]}" -E "$exclude" |
    tee "$winbuild/ctest.log" || winstatus=1
  wine_stop
fi

summary() { # prints "failed total" from a CTest log
  local f t
  f=$(grep -Eo "[0-9]+ tests failed out of [0-9]+" "$1" | tail -n1 || true)
  t=${f##* }; f=${f%% *}
  echo "${f:-0} ${t:-0}"
}
read -r failed1 total1 < <(summary "$build/ctest.log")
read -r failed2 total2 < <(summary "$fuzzbuild/ctest.log")
failed3=0 total3=0
if ((windows)); then
  read -r failed3 total3 < <(summary "$winbuild/ctest.log")
  # A run that failed before counting (a test program that cannot list its
  # tests) is one failure, never "0 failed".
  if ((winstatus)); then
    status=1
    ((failed3 == 0)) && failed3=1 && total3=$((total3 + 1))
  fi
fi
failed=$(( failed1 + failed2 + failed3 ))
total=$(( total1 + total2 + total3 ))
if ((windows)); then
  echo "windows tests: $(( total3 - failed3 )) passed, $failed3 failed;" \
       "$known known failures not run (tests/windows-known-failures.txt)"
fi
echo "all tests: $(( total - failed )) passed, $failed failed"
[[ $failed -eq 0 && $status -eq 0 ]]
