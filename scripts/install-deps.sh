#!/usr/bin/env bash
# Installs everything modalsynth needs to build, run and test on Debian 12.
# Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-charts-dev qt6-svg-dev libgl-dev libx11-dev
  libeigen3-dev nlohmann-json3-dev
  # tests and benchmarks
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  locales
  # the window under a virtual display, and its tools
  xvfb xauth xdotool xclip x11-utils imagemagick fonts-dejavu-core
)
apt-get update -q
apt-get install -y -q "${packages[@]}"

# A real locale with a decimal comma, for the tests of the regional settings.
if ! locale -a | grep -qi '^ru_RU\.utf-\?8$'; then
  localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
