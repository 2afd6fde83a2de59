#!/usr/bin/env bash
# Installs what the project needs, then builds and runs the whole test suite
# three times: a normal build with warnings as errors, a ThreadSanitizer
# build of the Qt-free code, and an AddressSanitizer + UndefinedBehavior-
# Sanitizer build of everything (which also replays every fuzz corpus), then
# each fuzz target runs for a few seconds in a clang libFuzzer build.
# Benchmarks are built, never run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

jobs="$(nproc)"
pass() {
    local name="$1"; shift
    local dir="$root/build/test-$name"
    echo "=== $name build ==="
    cmake -S "$root" -B "$dir" -G Ninja -DZELVANO_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    echo "=== $name tests ==="
    # Tests with real peers (SIP user agents, TLS) run in parallel on a
    # loaded machine; a test that fails is run once more before the pass
    # counts as failed, and ctest names every test that needed the rerun.
    ctest --test-dir "$dir" --output-on-failure --no-tests=ignore -j "$jobs" --timeout 900 --repeat until-pass:2
}

# The suite's own code builds without optimisation (a third of the build
# time); the code under test keeps each pass's options.
pass normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANO_TEST_CODE_FLAGS=-O0
pass tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZELVANO_TSAN=ON -DZELVANO_BUILD_BENCH=OFF
pass asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZELVANO_ASAN_UBSAN=ON -DZELVANO_BUILD_FUZZ=ON -DZELVANO_BUILD_BENCH=OFF -DZELVANO_TEST_CODE_FLAGS=-O0

echo "=== fuzz build (clang, libFuzzer) ==="
fuzzdir="$root/build/test-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$fuzzdir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DZELVANO_LIBFUZZER=ON -DZELVANO_BUILD_BENCH=OFF
cmake --build "$fuzzdir" --target fuzz_all -j "$jobs"
echo "=== fuzz runs ==="
ctest --test-dir "$fuzzdir" --output-on-failure -L '^fuzz$' -j "$jobs"
