#!/usr/bin/env bash
# Cross-builds what the Windows camera process (drawcam.exe) links beyond the
# program's own libraries: FFmpeg (only the demuxers, decoders and input
# devices drawcam uses: Matroska, NUT and AVI recordings of raw, FFV1 and
# MJPEG video; the DirectShow camera and the GDI screen grab) and OpenCV's
# core, imgproc, calib3d and imgcodecs, from Debian's own source packages,
# pinned by version and SHA-256, with mingw-w64.
#   scripts/windows-camera-deps.sh <prefix of scripts/windows-deps.sh>
# The result is cached beside that prefix in <cache>/camera-<recipe hash>,
# where the hash covers this script, the toolchain file, the compiler and the
# libraries it builds on; the last line of the output is that folder.
#   DRAWDRILL_JOBS=N   parallel compile jobs (default: every core)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$root/cmake/MinGW64.cmake"
triple=x86_64-w64-mingw32
jobs=${DRAWDRILL_JOBS:-$(nproc)}
base=${1:?usage: $0 <prefix of scripts/windows-deps.sh>}

log() { echo "windows-camera-deps: $*" >&2; }
die() { log "$*"; exit 1; }

[[ -f "$base/.complete" ]] || die "$base is not a finished library set (scripts/windows-deps.sh)"
cache=$(dirname "$base")
key=$({ cat "${BASH_SOURCE[0]}" "$toolchain"; "$triple-g++-posix" --version | head -n1; basename "$base"; } |
  sha256sum | cut -c1-16)
prefix="$cache/camera-$key"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi
exec 9>"$cache/.camera-lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

sources=(
  "ffmpeg 7:5.1.9-0+deb12u1
   ffmpeg_5.1.9-0+deb12u1.dsc 055f82fca9a92f1d47216be2c2488d09373c7ca154806fbc36b0127c191d5104
   ffmpeg_5.1.9.orig.tar.xz d9b593bb2ba93d4b50f74177e0cdcd41747e708596367deed0c30348a71dd176
   ffmpeg_5.1.9-0+deb12u1.debian.tar.xz 71b20472ecd2764bc98e3229d34c0f7c8dcfe4a6cbacc23fd5604c23bac04632"
  "opencv 4.6.0+dfsg-12
   opencv_4.6.0+dfsg-12.dsc 66d014c59f65ed670ee05d5695e5c0a500fa7ce2539a32bfa15ef5a9da2a4ffd
   opencv_4.6.0+dfsg.orig.tar.xz 40a59ba7e5c18a43652de0a08733c9843a39bba619b1f3e26a5fac4a6f041423
   opencv_4.6.0+dfsg.orig-contrib.tar.xz 3bba7c17e4a4a8b995c60904453dfc39315b3bea50e14008fd851afe7a1ff798
   opencv_4.6.0+dfsg-12.debian.tar.xz a3c65bda575969bec08b9fb66b3e4a7d71ff59980843358ff6febfc8af25e5ee"
)

downloads="$cache/sources"
mkdir -p "$downloads"
fetch() { # fetch <package> <version> <file> <sha256>...: downloads and checks
  local package=$1 version=$2
  shift 2
  local ok=1 file sum
  local -a files=("$@")
  for ((i = 0; i < ${#files[@]}; i += 2)); do
    [[ -f "$downloads/${files[i]}" ]] || ok=0
  done
  if ((!ok)); then
    log "downloading $package $version"
    (cd "$downloads" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1) ||
      die "cannot download the source of $package $version (scripts/windows-deps.sh adds the deb-src lines)"
  fi
  for ((i = 0; i < ${#files[@]}; i += 2)); do
    file=${files[i]}
    sum=$(sha256sum "$downloads/$file" | cut -d' ' -f1)
    if [[ "$sum" != "${files[i + 1]}" ]]; then
      rm -f "$downloads/$file"
      die "$file has SHA-256 $sum, expected ${files[i + 1]}"
    fi
  done
}

rm -rf "$prefix"
work="$cache/camera-build-$key"
rm -rf "$work"
mkdir -p "$work" "$prefix"
trap 'rm -rf "$work"' EXIT

for entry in "${sources[@]}"; do
  read -r -a fields <<<"$(echo $entry)"
  fetch "${fields[@]}"
  log "unpacking ${fields[0]}"
  dpkg-source --no-check -x "$downloads/${fields[2]}" "$work/${fields[0]}" >/dev/null 2>&1 ||
    die "cannot unpack ${fields[2]}"
done

# FFmpeg: nothing but what drawcam opens. No assembler (one fewer tool; the
# few formats here decode fast enough in C) and nothing found by itself.
log "building ffmpeg"
mkdir -p "$work/build-ffmpeg"
(cd "$work/build-ffmpeg" &&
  "$work/ffmpeg/configure" --prefix="$prefix" --cross-prefix="$triple-" --cc="$triple-gcc-posix" \
    --cxx="$triple-g++-posix" --arch=x86_64 --target-os=mingw32 --enable-cross-compile \
    --enable-shared --disable-static --disable-programs --disable-doc --disable-everything \
    --disable-x86asm --disable-network --disable-autodetect --enable-w32threads \
    --disable-avfilter --disable-swresample --disable-postproc \
    --enable-decoder=rawvideo,ffv1,mjpeg --enable-demuxer=matroska,nut,avi,rawvideo,mjpeg \
    --enable-parser=mjpeg --enable-protocol=file,pipe --enable-indev=gdigrab,dshow &&
  make -j "$jobs" && make install) >"$work/ffmpeg.log" 2>&1 ||
  { tail -n 40 "$work/ffmpeg.log" >&2; die "ffmpeg failed (log above)"; }

# OpenCV: the four modules drawcam uses (and what calib3d needs), without
# any of the optional libraries or downloads, PNG and zlib from the program's
# own set.
log "building opencv"
cmake -S "$work/opencv" -B "$work/build-opencv" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDRAWDRILL_WIN_PREFIX="$base" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DBUILD_LIST=core,imgproc,calib3d,imgcodecs -DBUILD_TESTS=OFF -DBUILD_PERF_TESTS=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_opencv_apps=OFF -DBUILD_JAVA=OFF \
  -DBUILD_opencv_python3=OFF -DBUILD_opencv_python2=OFF -DWITH_IPP=OFF -DWITH_ITT=OFF \
  -DWITH_OPENCL=OFF -DWITH_EIGEN=OFF -DWITH_LAPACK=OFF -DWITH_PROTOBUF=OFF -DWITH_JPEG=OFF \
  -DWITH_TIFF=OFF -DWITH_WEBP=OFF -DWITH_OPENJPEG=OFF -DWITH_JASPER=OFF -DWITH_OPENEXR=OFF \
  -DWITH_IMGCODEC_HDR=OFF -DWITH_IMGCODEC_SUNRASTER=OFF -DWITH_IMGCODEC_PXM=OFF \
  -DWITH_IMGCODEC_PFM=OFF -DWITH_PNG=ON -DBUILD_PNG=OFF -DBUILD_ZLIB=OFF -DWITH_FFMPEG=OFF \
  -DWITH_DSHOW=OFF -DWITH_MSMF=OFF -DWITH_QUIRC=OFF -DWITH_ADE=OFF -DWITH_VTK=OFF -DWITH_GTK=OFF \
  -DWITH_WIN32UI=OFF -DCV_TRACE=OFF -DOPENCV_GENERATE_PKGCONFIG=OFF -DCPU_DISPATCH= \
  -DENABLE_PRECOMPILED_HEADERS=OFF >"$work/opencv.log" 2>&1 &&
  cmake --build "$work/build-opencv" -j "$jobs" >>"$work/opencv.log" 2>&1 &&
  cmake --install "$work/build-opencv" --strip >>"$work/opencv.log" 2>&1 ||
  { tail -n 40 "$work/opencv.log" >&2; die "opencv failed (log above)"; }

# The licences the zip must carry for these libraries.
mkdir -p "$prefix/licenses"
cp "$work/ffmpeg/COPYING.LGPLv2.1" "$prefix/licenses/ffmpeg-COPYING.LGPLv2.1.txt"
cp "$work/ffmpeg/debian/copyright" "$prefix/licenses/ffmpeg-copyright.txt"
cp "$work/opencv/LICENSE" "$prefix/licenses/opencv-LICENSE.txt"
cp "$work/opencv/debian/copyright" "$prefix/licenses/opencv-copyright.txt"
"$triple-strip" "$prefix"/bin/*.dll

touch "$prefix/.complete"
log "camera libraries ready in $prefix"
echo "$prefix"
