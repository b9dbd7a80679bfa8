#!/usr/bin/env bash
# Cross-builds the Windows x64 program: build-win/drawdrill/ (drawdrill.exe,
# camsim.exe, the DLLs they load, the data) and build-win/drawdrill-win64.zip
# of that folder. The libraries come from scripts/windows-deps.sh (cached);
# the data generators run natively from build-win/host/.
#   --tests         build the Windows tests too (the test command does)
#   DRAWDRILL_JOBS=N  parallel build jobs (default: every core)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh" windows

jobs=${DRAWDRILL_JOBS:-$(nproc)}
targets=(--target drawdrill_zip)
[[ "${1:-}" == --tests ]] && targets=()

prefix=$(DRAWDRILL_JOBS=$jobs "$root/scripts/windows-deps.sh" | tail -n1)
camera_prefix=$(DRAWDRILL_JOBS=$jobs "$root/scripts/windows-camera-deps.sh" "$prefix" | tail -n1)

host="$root/build-win/host"
cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$host" -j "$jobs" --target assetgen drawdrill_skingen

cmake -S "$root" -B "$root/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW64.cmake" -DDRAWDRILL_WIN_PREFIX="$prefix" \
      -DDRAWDRILL_WIN_CAMERA_PREFIX="$camera_prefix" \
      -DDRAWDRILL_HOST_TOOLS="$host/tools" -DDRAWDRILL_WERROR=ON >/dev/null
cmake --build "$root/build-win" -j "$jobs" "${targets[@]}"
echo "build-windows: $root/build-win/drawdrill-win64.zip"
