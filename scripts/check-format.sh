#!/bin/sh
# Checks that every tracked C++ file is laid out as the committed .clang-format says, with
# Debian's clang-format (a test package of scripts/install-deps.sh). Fix with clang-format -i.
set -eu
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
