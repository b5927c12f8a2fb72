#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; checks the
# Debian package made from that build (scripts/check-package.sh); then builds
# the computing core, its GoogleTest programs, the command line's tests and
# the replays of the fuzz corpora once more with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-san/) and runs them. Any sanitizer report
# ends the program that makes it, so its test and the whole run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
jobs=$(nproc)
(
  cd build
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
  # Numbers read and written must not depend on the locale: every GoogleTest
  # program runs again under the decimal-comma locale it_IT.UTF-8, which each
  # of them adopts at start (tests/common/environment_locale.cpp).
  LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 QT_QPA_PLATFORM=offscreen \
    ctest --output-on-failure -j "$jobs" -R '^test_'
)

# The Debian package of that build: made, listed, checked by lintian, and its
# programs run from the extracted package.
scripts/check-package.sh

# The checked build: no windows and no benchmarks (the window tests run under
# the sanitizers with a full PRISK_SANITIZE build, see docs/DEVELOPING.md).
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISK_SANITIZE=ON \
  -DPRISK_BUILD_GUI=OFF -DPRISK_BUILD_BENCH=OFF >/dev/null
cmake --build build-san -j "$jobs"
cd build-san
export ASAN_OPTIONS=detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --output-on-failure -j "$jobs"
LC_ALL=it_IT.UTF-8 LANG=it_IT.UTF-8 ctest --output-on-failure -j "$jobs"
