#!/usr/bin/env bash
# Cross-builds the libraries the Windows program links (zlib, libpng, libogg,
# libvorbis, tinyxml2, GLEW, SDL2, OpenAL Soft, GoogleTest) with mingw-w64
# from Debian's own source packages, pinned by version and SHA-256, and
# copies the header-only stb and utfcpp from their Debian packages.
#
# The result is cached outside the work tree in
#   ${DRAWDRILL_WIN_CACHE:-~/.cache/drawdrill-win}/<recipe hash>
# where the hash covers this script, the toolchain file and the compiler, so
# a changed recipe builds afresh and an unchanged one costs nothing. The
# last line of the output is that folder.
#   DRAWDRILL_JOBS=N   parallel compile jobs (default: every core)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$root/cmake/MinGW64.cmake"
triple=x86_64-w64-mingw32
jobs=${DRAWDRILL_JOBS:-$(nproc)}

log() { echo "windows-deps: $*" >&2; }
die() { log "$*"; exit 1; }

command -v "$triple-g++-posix" >/dev/null || die "$triple-g++-posix is missing (scripts/packages-windows.txt)"

key=$({ cat "${BASH_SOURCE[0]}" "$toolchain"; "$triple-g++-posix" --version | head -n1; } |
  sha256sum | cut -c1-16)
cache=${DRAWDRILL_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/drawdrill-win}
prefix="$cache/$key"
mkdir -p "$cache"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

# Two test runs at once build the set once: the second waits for the first.
exec 9>"$cache/.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

# Source packages: package, version, then each file of the package with its
# SHA-256. bookworm's OpenAL Soft source is gone from the mirror; trixie's is
# taken instead (it builds with this compiler).
sources=(
  "zlib 1:1.2.13.dfsg-1
   zlib_1.2.13.dfsg-1.dsc 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8
   zlib_1.2.13.dfsg.orig.tar.bz2 71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1
   zlib_1.2.13.dfsg-1.debian.tar.xz f66cf3d4f2d7defcd4d1fd1fb0a11ee39f1e01b42ec7d059c9dc5c1695133c44"
  "libpng1.6 1.6.39-2+deb12u5
   libpng1.6_1.6.39-2+deb12u5.dsc 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188
   libpng1.6_1.6.39.orig.tar.gz a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
   libpng1.6_1.6.39-2+deb12u5.debian.tar.xz ab14906eda9fddf14cbb1e589b9ba7439c22e233dc3c5e3cf9356c9625565a82"
  "libogg 1.3.5-3
   libogg_1.3.5-3.dsc dd0bac7c6961f95290250f82940aba93582edc3924372afc8fd310af5db995a0
   libogg_1.3.5.orig.tar.xz c4d91be36fc8e54deae7575241e03f4211eb102afb3fc0775fbbc1b740016705
   libogg_1.3.5-3.debian.tar.xz 980cc7c95d72d2a9c56cf9d602b8296c6551528890f28fee6769b801ea0e54f3"
  "libvorbis 1.3.7-1
   libvorbis_1.3.7-1.dsc b25d27beb9162607c95cf58aa2b764d110bd1a1568d3926a96c523320b49171f
   libvorbis_1.3.7.orig.tar.gz 0e982409a9c3fc82ee06e08205b1355e5c6aa4c36bca58146ef399621b0ce5ab
   libvorbis_1.3.7-1.debian.tar.xz c5c40944a3fc1cdd1ce019ef21f580ce5ed3b9f30e0cba7b3d859e8d9fea631f"
  "tinyxml2 9.0.0+dfsg-3.1
   tinyxml2_9.0.0+dfsg-3.1.dsc 1c60a1d1691419ea45de6a36abc96b6fe12cc519105c617a2a6d891e4455e6e3
   tinyxml2_9.0.0+dfsg.orig.tar.xz 96510f47a5db537f70dff3e83dd71fd2180cbba4aa76c589a549467e7f34bc9b
   tinyxml2_9.0.0+dfsg-3.1.debian.tar.xz 1b9a530419da20087e802b2cec913e477ccedd20d73f5e8afe4c095877e1e076"
  "glew 2.2.0-4
   glew_2.2.0-4.dsc 6f8e13a19dd417b2b97394b27cdebec860b97266be5e4d4a2237b1325287bbc8
   glew_2.2.0.orig.tar.xz 971e9bd3e3561e2c33cd1722129a1a44186790e93f4a79e843a0dc8bd1fb1db1
   glew_2.2.0-4.debian.tar.xz c591b4f97a8c4cbbf70d19b50e93798bbf4b0abe133826d929ef0a93cdf14ca4"
  "libsdl2 2.26.5+dfsg-1
   libsdl2_2.26.5+dfsg-1.dsc 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136
   libsdl2_2.26.5+dfsg.orig.tar.gz b3f2c822151804125d08db94c65852f711c2e5df2145a59da120748dc32eb9c3
   libsdl2_2.26.5+dfsg-1.debian.tar.xz 45a0454e18b1bea85960d090e691c39216442610e600a6aec7cc99de525f4158"
  "openal-soft 1:1.24.2-1
   openal-soft_1.24.2-1.dsc af19e9fbd78745f494bb13cfe7a92369c0bc50d60227245e51d606b0b1d3cfd1
   openal-soft_1.24.2.orig.tar.gz 7efd383d70508587fbc146e4c508771a2235a5fc8ae05bf6fe721c20a348bd7c
   openal-soft_1.24.2-1.debian.tar.xz 81de07bdded43298221f34b43ffcebcd2f1c9a18092b38f0846198d590cc34a8"
  "googletest 1.12.1-0.2
   googletest_1.12.1-0.2.dsc cc90251040c145be18d5090787d9ec79e48217c6cef3ae78eb20f0e31551404c
   googletest_1.12.1.orig.tar.gz 81964fe578e9bd7c94dfdb09c8e4d6e6759e19967e397dbea48d1c10e45d0df2
   googletest_1.12.1-0.2.debian.tar.xz 03dca2d4c5d2add5afcca67a09c5664b04998ef2063b6bec0cb84563e6eef422"
)

# apt-get source needs deb-src lines; as root they are added for the suites
# the pinned versions come from.
src_list=/etc/apt/sources.list.d/drawdrill-src.sources
add_source_lines() {
  [[ -f "$src_list" ]] && return 1
  [[ $(id -u) -eq 0 ]] || die "no deb-src lines for the pinned sources; as root run: $0"
  log "adding deb-src lines ($src_list)"
  cat >"$src_list" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
}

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
    if ! (cd "$downloads" && apt-get source --download-only -qq "$package=$version" >/dev/null 2>&1); then
      add_source_lines || true
      (cd "$downloads" && apt-get source --download-only -qq "$package=$version" >/dev/null) ||
        die "cannot download the source of $package $version"
    fi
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
work="$cache/build-$key"
rm -rf "$work"
mkdir -p "$work" "$prefix"
trap 'rm -rf "$work"' EXIT

# Unpacks every source package (Debian's patches applied) into $work/<package>.
for entry in "${sources[@]}"; do
  read -r -a fields <<<"$(echo $entry)"
  fetch "${fields[@]}"
  log "unpacking ${fields[0]}"
  dpkg-source --no-check -x "$downloads/${fields[2]}" "$work/${fields[0]}" >/dev/null 2>&1 ||
    die "cannot unpack ${fields[2]}"
done

cmake_build() { # cmake_build <source dir> <cmake options>...
  local src=$1
  shift
  local name
  name=$(basename "$src")
  log "building $name"
  cmake -S "$src" -B "$work/build-$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DDRAWDRILL_WIN_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=ON "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" --strip >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; die "$name failed (log above)"; }
}

# zlib: its Debian source drops the win32 folder, whose resource script the
# MinGW build compiles into the DLL; a plain version resource stands in.
mkdir -p "$work/zlib/win32"
cat >"$work/zlib/win32/zlib1.rc" <<'EOF'
#include <winver.h>
VS_VERSION_INFO VERSIONINFO
FILEVERSION 1,2,13,0
PRODUCTVERSION 1,2,13,0
FILEOS VOS__WINDOWS32
FILETYPE VFT_DLL
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "zlib data compression library\0"
      VALUE "FileVersion", "1.2.13\0"
      VALUE "InternalName", "zlib1.dll\0"
      VALUE "OriginalFilename", "zlib1.dll\0"
      VALUE "ProductName", "zlib\0"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 1252
  END
END
EOF
cmake_build "$work/zlib" -DINSTALL_PKGCONFIG_DIR="$prefix/lib/pkgconfig"

cmake_build "$work/libpng1.6" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$prefix"

# The module-definition files name the DLL "ogg", "vorbis", ...; the MinGW
# build names it libogg.dll, and a LIBRARY line that disagrees makes the
# import library point at a DLL that does not exist. The linker takes the
# name from the output when the line is gone.
sed -i '/^LIBRARY/d' "$work/libogg/win32/ogg.def" "$work"/libvorbis/win32/*.def
cmake_build "$work/libogg" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
cmake_build "$work/libvorbis" -DBUILD_TESTING=OFF

cmake_build "$work/tinyxml2" -Dtinyxml2_BUILD_TESTING=OFF

cmake_build "$work/glew/build/cmake" -DBUILD_UTILS=OFF -DGLEW_OSMESA=OFF

cmake_build "$work/libsdl2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF

cmake_build "$work/openal-soft" -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
  -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
  -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF -DALSOFT_NO_CONFIG_UTIL=ON

# The tests link GoogleTest statically: one DLL fewer beside every test.
cmake_build "$work/googletest" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
  -Dgtest_disable_pthreads=ON

# Header-only libraries, from the host's Debian packages.
for dir in /usr/include/stb /usr/include/utf8cpp; do
  [[ -d "$dir" ]] || die "$dir is missing (libstb-dev, libutfcpp-dev)"
  cp -r "$dir" "$prefix/include/"
done

# The mingw runtime the program and the libraries load.
gcc_dir=$(dirname "$("$triple-g++-posix" -print-libgcc-file-name)")
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
  cp "$gcc_dir/$dll" "$prefix/bin/"
done
cp "/usr/$triple/lib/libwinpthread-1.dll" "$prefix/bin/"

# The licence texts the program folder carries for what it ships: each
# library's Debian copyright file and its upstream licence files, from the
# unpacked source packages; for the compiler's runtime, winpthreads and the
# header-only libraries, the copyright files of the Debian packages they come
# from (and the GPL the GCC runtime exception refers to).
licenses="$prefix/share/licenses/drawdrill"
install_licence() { # install_licence <name> <source dir> <upstream file>...
  local name=$1 src=$2 file
  shift 2
  mkdir -p "$licenses/$name"
  cp "$src/debian/copyright" "$licenses/$name/copyright"
  for file in "$@"; do
    cp "$src/$file" "$licenses/$name/" || die "$src/$file is missing"
  done
}
install_licence zlib "$work/zlib" LICENSE
install_licence libpng "$work/libpng1.6" LICENSE
install_licence libogg "$work/libogg" COPYING
install_licence libvorbis "$work/libvorbis" COPYING
install_licence tinyxml2 "$work/tinyxml2" LICENSE.txt
install_licence glew "$work/glew" LICENSE.txt
install_licence sdl2 "$work/libsdl2" LICENSE.txt
install_licence openal-soft "$work/openal-soft" COPYING LICENSE-pffft
host_licence() { # host_licence <name> <file>...
  local name=$1 file
  shift
  mkdir -p "$licenses/$name"
  for file in "$@"; do
    [[ -f "$file" ]] || die "$file is missing"
    cp "$file" "$licenses/$name/"
  done
}
host_licence gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright /usr/share/common-licenses/GPL-3
host_licence winpthreads "/usr/share/doc/mingw-w64-$(echo "${triple%%-*}" | tr _ -)-dev/copyright"
host_licence stb /usr/share/doc/libstb-dev/copyright
host_licence utfcpp /usr/share/doc/libutfcpp-dev/copyright

touch "$prefix/.complete"
log "libraries ready in $prefix"
echo "$prefix"
