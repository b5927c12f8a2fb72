#!/usr/bin/env bash
# Installs, from Debian's packages, everything Prisk3k needs to build, run and
# test. Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev
  libxlsxwriter-dev libgsf-1-dev libzip-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libgeographiclib-dev
  xvfb xauth locales fonts-dejavu-core
  # scripts/fuzz.sh: clang with libFuzzer and the sanitizer run-times
  clang libclang-rt-14-dev
  proj-bin  # cct, cs2cs, projinfo: the tests check the grid export with PROJ itself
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
