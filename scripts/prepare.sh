#!/bin/bash
# Installs what the build and the tests need on a Debian 12 machine, then
# configures and builds everything into build/ (or $BUILD_DIR). Safe to run
# again: it installs only what is missing and rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  wine wine32:i386 wine64 g++-mingw-w64-i686 binutils-mingw-w64-i686
  xvfb xauth openbox locales fonts-ipafont-gothic imagemagick
  xorriso osslsigncode openssl cmake make python3 clang clang-format libclang-rt-14-dev googletest libbenchmark-dev liblz4-dev zlib1g-dev libdeflate-dev
)

updated=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  updated=yes
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  [ $updated = yes ] || as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine falls back to code page 1252 silently when the Japanese locale has
# not been generated. The English one is the tests' machine of another
# system code page (1252), which must be that on purpose.
for locale in ja_JP en_US; do
  if ! locale -a 2>/dev/null | grep -ix "$locale.utf8" >/dev/null; then
    as_root sed -i "s/^# *$locale.UTF-8/$locale.UTF-8/" /etc/locale.gen
    grep -q "^$locale.UTF-8" /etc/locale.gen || echo "$locale.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
  fi
done

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
