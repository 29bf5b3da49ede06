#!/usr/bin/env bash
# Builds, for the Windows cross-build, the libraries that Debian ships for Linux but not for MinGW-w64:
# libpng, libjpeg-turbo, FLAC and single-precision FFTW with its threads library. Each comes from
# Debian's own source package (with Debian's patches) and is built as a static library into PREFIX.
# A library this script has built already is left as it is, so only the first run takes minutes.
#   scripts/windows/build-deps.sh PREFIX
# The source packages are looked up through a source list of this script's own, made from the
# system's apt sources, so the system's apt setup is left untouched.
set -euo pipefail

prefix=${1:?usage: build-deps.sh PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work="$prefix/.work"
host=x86_64-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
jobs=$(nproc)
# MinGW's GCC keeps the stack only 16-byte aligned, yet may spill AVX registers with aligned moves:
# the assembler writes every such move as an unaligned one, which is as fast on AVX processors.
export CFLAGS="-O2 -Wa,-muse-unaligned-vector-move"
recipe_hash=$(sha256sum "$0" | cut -c1-16)

apt_dir="$work/apt"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")

# The system's package sources, as source-package sources.
prepare_apt() {
  [ -f "$apt_dir/updated" ] && [ -n "$(find "$apt_dir/updated" -mmin -1440)" ] && return
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list > "$apt_dir/sources.list"
  else
    : > "$apt_dir/sources.list"
  fi
  for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types: deb$/Types: deb-src/' "$sources" > "$apt_dir/sources.list.d/$(basename "$sources")"
  done
  for list in /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$list" > "$apt_dir/sources.list.d/$(basename "$list")"
  done
  apt-get "${apt_options[@]}" -qq update
  touch "$apt_dir/updated"
}

# Unpacks the newest version of a source package that the mirror still serves (an index can name a
# version a moment before its files arrive) into $work/PACKAGE and prints the version.
fetch_source() {
  local package=$1 version
  for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    rm -rf "$work/download" && mkdir -p "$work/download"
    if (cd "$work/download" && apt-get "${apt_options[@]}" -qq source --download-only "$package=$version" >/dev/null 2>&1); then
      rm -rf "${work:?}/$package"
      dpkg-source --no-check -x "$work/download/"*.dsc "$work/$package" >/dev/null
      echo "$version"
      return
    fi
  done
  echo "build-deps: no source of $package could be fetched" >&2
  return 1
}

# Builds PACKAGE with the recipe function build_PACKAGE unless this recipe has built it already.
build() {
  local package=$1 stamp="$prefix/.built-$1" version
  if [ -f "$stamp" ] && grep -q -- "-$recipe_hash\$" "$stamp"; then
    echo "build-deps: $package $(cut -d' ' -f1 "$stamp") is built"
    return
  fi
  echo "build-deps: building $package for Windows"
  version=$(fetch_source "$package")
  (cd "$work/$package" && "build_${package//[.-]/_}")
  echo "$version -$recipe_hash" > "$stamp"
}

cmake_cross() {
  cmake -S . -B build-mingw -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows \
    -DCMAKE_SYSTEM_PROCESSOR=AMD64 -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
    -DCMAKE_RC_COMPILER=$host-windres -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF --no-warn-unused-cli -Wno-dev "$@" > build.log
  cmake --build build-mingw -j "$jobs" >> build.log
  cmake --install build-mingw >> build.log
}

build_libpng1_6() {
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static > build.log
  make -j "$jobs" install >> build.log
}

build_libjpeg_turbo() {
  # The SIMD parts need nasm; JUCE only decodes the odd embedded image with it.
  cmake_cross -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  # JUCE's JPEG loader reads the library's internals, whose header upstream does not install.
  cp jpegint.h "$prefix/include/"
}

build_flac() {
  cmake_cross -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DBUILD_CXXLIBS=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF
}

build_fftw3() {
  # Single precision with the SIMD that Debian's amd64 build enables, so that both systems run the
  # same codelets. MinGW has no aligned malloc that FFTW's configure knows: FFTW aligns its own.
  ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static --enable-single \
    --enable-sse --enable-avx --enable-threads --with-our-malloc --disable-fortran --disable-doc > build.log
  make -j "$jobs" >> build.log
  make install >> build.log
}

mkdir -p "$work"
prepare_apt
build libpng1.6
build libjpeg-turbo
build flac
build fftw3
rm -rf "$work/download"
