#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages modalsynth_<version>_amd64.deb (the window and the
# picture module) and modalsynth-cli_<version>_amd64.deb (the command line) with
# dpkg-buildpackage and debian/, into build-deb/ (or $1), and checks them with
# lintian --pedantic: any tag fails the build. By default the build profile
# and option nocheck leave the tests out (scripts/test.sh builds them here with
# DEB_BUILD_PROFILES=pkg.modalsynth.bench and runs them itself); set
# DEB_BUILD_PROFILES and DEB_BUILD_OPTIONS to choose otherwise. The build
# folder is <output>/source/obj-<triplet>.
#   bash scripts/package.sh [OUTPUT_FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)

# The package's version is the project's.
version=$(sed -n 's/^project(modalsynth VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
changelog_version=$(dpkg-parsechangelog -l "$root/debian/changelog" -SVersion)
if [ "$version" != "$changelog_version" ]; then
  echo "debian/changelog is at $changelog_version but CMakeLists.txt at $version: add a changelog entry (dch -v $version)"
  exit 1
fi

# dpkg-buildpackage writes the packages beside the source folder, so the source
# is copied to $out/source. Its build folder (obj-*) is kept from the last run,
# and the copies keep their times, so a second package build compiles only
# what changed.
source=$out/source
mkdir -p "$source"
find "$source" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
excludes=(--exclude=./.git --exclude='./build*' --exclude='./obj-*')
[ "${out#"$root"/}" = "$out" ] || excludes+=(--exclude="./${out#"$root"/}")
tar -C "$root" "${excludes[@]}" -cf - . | tar -C "$source" -xf -
rm -f "$out"/modalsynth*_"$version"_*.deb "$out"/modalsynth_"$version"_*.changes "$out"/modalsynth_"$version"_*.buildinfo

export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS-nocheck noddebs terse parallel=$(nproc)}
export DEB_BUILD_PROFILES=${DEB_BUILD_PROFILES-nocheck}
(cd "$source" && dpkg-buildpackage -b -us -uc --no-pre-clean)

lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$out"/modalsynth_"$version"_*.changes
ls -l "$out"/*_"$version"_*.deb
