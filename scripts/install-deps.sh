#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what modalsynth needs to build, test and package on Debian 12 and is
# not installed yet; once everything is there it needs neither the network nor
# root. Run as root the first time.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev libx11-dev
  # Qt's own dialogs in Russian
  qt6-translations-l10n
  libeigen3-dev nlohmann-json3-dev
  # the user guide's HTML from its Markdown
  python3-markdown
  # tests, benchmarks and fuzzing
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  locales
  # the lab report read back: PDF tools and an HTML5 parser
  poppler-utils python3-html5lib
  # the window under a virtual display, and its tools
  xvfb xauth xdotool xclip x11-utils imagemagick fonts-dejavu-core
  # the Debian package and its checks
  debhelper dpkg-dev fakeroot lintian appstream
  # the package's tests, as its build dependencies name them
  locales-all
  # the browser build and its tests: WebAssembly and headless browsers
  emscripten chromium firefox-esr
)
# The bundler's runtime and npm (packages from web/package-lock.json): the
# machine's own Node.js when it has one (a Node.js package of its own brings
# its npm and conflicts with Debian's), else Debian's.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" = "ii " ] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

# A real locale with a decimal comma, for the tests of the regional settings.
if ! locale -a | grep -qi '^ru_RU\.utf-\?8$'; then
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# A locale whose decimal separator is more than one byte (U+066B, two bytes in
# UTF-8), for the tests of such separators; they skip without it, except in CI.
if ! locale -a | grep -qi '^ps_AF\.utf-\?8$' && ! localedef -i ps_AF -f UTF-8 ps_AF.UTF-8; then
  echo "install-deps: ps_AF.UTF-8 could not be generated; the tests of a multi-byte decimal separator will skip" >&2
  [ -z "${CI:-}" ] || exit 1
fi
