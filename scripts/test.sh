#!/usr/bin/env bash
# Installs what the project needs, then builds and runs the whole test suite
# three times: a normal build with warnings as errors, a ThreadSanitizer
# build of the Qt-free code, and an AddressSanitizer + UndefinedBehavior-
# Sanitizer build of everything (which also replays every fuzz corpus), then
# each fuzz target runs for a few seconds in a clang libFuzzer build.
# Benchmarks are built, never run.
#
# While one build's tests run, the next builds go on at the lowest CPU
# priority: they take only what the tests leave idle (most tests wait on
# sockets and timers), and the tests keep their pace.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

jobs="$(nproc)"
# The suite's own code builds without optimisation (a third of the build
# time); the code under test keeps each pass's options.
sanitized=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZELVANO_BUILD_BENCH=OFF)

configure() {
    local name="$1"; shift
    cmake -S "$root" -B "$root/build/test-$name" -G Ninja "$@"
}

build() {
    local name="$1"; shift
    echo "=== $name build ==="
    cmake --build "$root/build/test-$name" -j "$jobs" "$@"
}

run_tests() {
    local name="$1"; shift
    echo "=== $name tests ==="
    # Tests with real peers (SIP user agents, TLS) run in parallel on a
    # loaded machine; a test that fails is run once more before the pass
    # counts as failed, and ctest names every test that needed the rerun.
    ctest --test-dir "$root/build/test-$name" --output-on-failure --no-tests=ignore -j "$jobs" --timeout 900 \
        --repeat until-pass:2 "$@"
}

# Runs a shell function in the background at the lowest priority, its output
# kept in a log until it is awaited.
background_pid=
background_log=
background() {
    background_log="$root/build/background-$1.log"
    mkdir -p "$root/build"
    (nice -n 19 bash -c "$(declare -f configure build); root='$root'; jobs='$jobs'; $2") >"$background_log" 2>&1 &
    background_pid=$!
}

await() {
    local status=0
    wait "$background_pid" || status=$?
    cat "$background_log"
    if [ "$status" -ne 0 ]; then
        echo "background build failed with status $status" >&2
        exit "$status"
    fi
}

trap 'kill $(jobs -p) 2>/dev/null || true' EXIT

configure normal -DZELVANO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVANO_TEST_CODE_FLAGS=-O0
build normal

background sanitizers "
    configure tsan -DZELVANO_WERROR=ON ${sanitized[*]@Q} -DZELVANO_TSAN=ON
    build tsan
    configure asan -DZELVANO_WERROR=ON ${sanitized[*]@Q} -DZELVANO_ASAN_UBSAN=ON -DZELVANO_BUILD_FUZZ=ON \
        -DZELVANO_TEST_CODE_FLAGS=-O0
    build asan"
run_tests normal
await

run_tests tsan

background fuzz "
    CC=clang CXX=clang++ configure fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG='-O1 -gline-tables-only' \
        -DZELVANO_LIBFUZZER=ON -DZELVANO_BUILD_BENCH=OFF
    echo '=== fuzz build (clang, libFuzzer) ==='
    cmake --build \"\$root/build/test-fuzz\" --target fuzz_all -j \"\$jobs\""
run_tests asan
await

echo "=== fuzz runs ==="
ctest --test-dir "$root/build/test-fuzz" --output-on-failure -L '^fuzz$' -j "$jobs"
