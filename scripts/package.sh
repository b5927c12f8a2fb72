#!/usr/bin/env bash
# Builds the Debian package of Prisk3k, prisk3k_<version>_amd64.deb, in the
# top folder: installs what is missing, builds in ./build (scripts/build.sh)
# and packs the installation with CPack (packaging/CMakeLists.txt: stripped
# programs, dependencies from dpkg-shlibdeps, manual pages, desktop entry,
# completion). The version is the project's (CMakeLists.txt). Install it with
#   sudo apt install ./prisk3k_<version>_amd64.deb
# Prints the name of the package.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
rm -f prisk3k_*_amd64.deb build/package/prisk3k_*.deb
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/package/prisk3k_*_amd64.deb)
mv "$deb" .
basename "$deb"
