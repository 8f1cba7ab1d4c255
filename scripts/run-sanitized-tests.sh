#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# every test there. The test servers crash on purpose, so ASan leaves SIGSEGV to them; an
# allocation that fails returns null as in a plain build, where the code refuses it in German.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh --test
cmake -S . -B build-asan -G Ninja -DPAIRSHEET_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS=-O1 -DPAIRSHEET_SANITIZE=address,undefined "$@"
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:handle_segv=0:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure
