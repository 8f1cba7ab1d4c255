#!/bin/sh
# Installs what the tests need, builds, and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh --test
sh scripts/build.sh -DPAIRSHEET_BUILD_TESTS=ON
ctest --test-dir build --output-on-failure
