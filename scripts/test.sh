#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
# The readers and writers must give the same results under a decimal-comma
# locale: run their tests again under it_IT.UTF-8.
LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j "$(nproc)" -R '^(test_datafiles|test_app)$'
