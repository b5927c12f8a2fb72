#!/usr/bin/env bash
# Installs, from Debian's packages, everything Prisk3k needs to build, run and
# test. Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev  # Qt SVG: the residual plot saved as SVG (QSvgGenerator)
  qt6-translations-l10n  # Qt's own texts (file dialogs, buttons) in Italian
  libxlsxwriter-dev libgsf-1-dev libzip-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgeographiclib-dev
  libboost-math-dev  # header-only: normal, Student t and chi-squared quantiles of the outlier tests
  xvfb xauth locales fonts-dejavu-core
  # scripts/fuzz.sh: clang with libFuzzer and the sanitizer run-times
  clang libclang-rt-14-dev
  proj-bin  # cct, cs2cs, projinfo: the tests check the grid export with PROJ itself
  # scripts/package.sh and scripts/check-package.sh: help2man makes the manual
  # pages from the programs' help; CPack finds the package's dependencies
  # with dpkg-shlibdeps (dpkg-dev), which looks at the programs with file;
  # the checks of the package, its desktop entry, MIME type and icon; the
  # completion and the manual pages as an installed package uses them
  help2man dpkg-dev file lintian desktop-file-utils shared-mime-info libxml2-utils
  bash-completion man-db
  libgdal-dev  # GIS and CAD files (GeoPackage, Shapefile, GeoJSON, FlatGeobuf, DXF)
  gdal-bin     # ogr2ogr, ogrinfo: the benchmark against ogr2ogr and the tests of written datasets
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The decimal-comma locale the tests run the readers and writers under.
if ! locale -a 2>/dev/null | grep -qi '^it_IT\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo sed -i 's/^# *\(it_IT.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^it_IT.UTF-8 UTF-8' /etc/locale.gen || echo 'it_IT.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
