#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
# Numbers read and written must not depend on the locale: every GoogleTest
# program runs again under the decimal-comma locale it_IT.UTF-8, which each of
# them adopts at start (tests/common/environment_locale.cpp).
LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j "$(nproc)" -R '^test_'
