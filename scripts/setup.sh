#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those that
# are missing), then configures build/ where it needs it and builds there:
# the targets named as arguments, or everything. With --fuzz first, it
# installs clang and libFuzzer too and builds the fuzz targets into
# build-fuzz/ instead.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz=false
if [ "${1:-}" = "--fuzz" ]; then
  fuzz=true
  shift
fi

# One package a line, so that additions from several branches merge cleanly.
packages=(
  binutils
  clang-format
  cmake
  fonts-liberation
  g++
  libgl-dev
  libgmock-dev
  libgtest-dev
  # The launcher finds the process of a program's window through the X
  # server's X Resource extension.
  libxcb-res0-dev
  libxcb1-dev
  make
  # A second start's bringing the running copy to the front is tested
  # under this window manager.
  openbox
  pkg-config
  poppler-utils
  python3
  qt6-base-dev
  qt6-base-dev-tools
  # scripts/benchmark-build.sh measures memory with GNU time.
  time
  # Kestrova shows ProductSupport.txt with xdg-open.
  xdg-utils
  # The launcher's close request to a program's window is tested on an X
  # server of the test's own, with keys sent to the program's windows.
  xdotool
  xvfb
  zbar-tools
  zxing-cpp-tools
)

# The fuzz build: clang with its libFuzzer and sanitizer runtimes.
if $fuzz; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo > /dev/null; then
      echo "setup.sh: these packages are missing and only root can install them; run this script as root, or install sudo." >&2
      exit 1
    fi
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Configures a build folder only when it needs it: when it has no build
# system yet, or a CMakeLists.txt or .cmake file is newer than the one it
# has (cmake --build itself configures again for a change it sees). What
# cmake reports goes to configure.log in the folder: on a good run it is no
# news (it lists, among others, the optional packages it looked for and did
# not find); on a failure its errors and warnings are shown.
configure() {
  local folder=$1
  shift
  local generated=
  for file in "$folder/Makefile" "$folder/build.ninja"; do
    if [ -f "$file" ]; then
      generated=$file
    fi
  done
  if [ -n "$generated" ] && [ -z "$(find . -path './build*' -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) \
    -newer "$generated" -print -quit)" ]; then
    return 0
  fi
  mkdir -p "$folder"
  echo "setup.sh: configuring $folder/ (log: $folder/configure.log)"
  if ! cmake -S . -B "$folder" "$@" > "$folder/configure.log" 2>&1; then
    grep -v '^-- ' "$folder/configure.log" >&2 || true
    echo "setup.sh: the configuration of $folder/ failed (log: $folder/configure.log)" >&2
    exit 1
  fi
}

jobs=$(nproc 2>/dev/null || echo 2)
if $fuzz; then
  # The core libraries and their fuzz targets alone, instrumented.
  configure build-fuzz -DQUILLET_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
  cmake --build build-fuzz -j "$jobs"
  exit 0
fi
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The targets named on the command line, else everything, tests included.
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build build -j "$jobs" "${targets[@]}"
