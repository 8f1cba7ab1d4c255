#!/bin/sh
# Installs what the program needs, builds it and starts the window.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh -DPAIRSHEET_BUILD_TESTS=OFF
exec build/bin/pairsheet
