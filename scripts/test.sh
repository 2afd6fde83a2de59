#!/usr/bin/env bash
# Installs what the project needs, then builds and runs the whole test suite
# three times: a normal build with warnings as errors (the run command's
# build of the program, file by file, with the tests added), a ThreadSanitizer
# build of the Qt-free code, and an AddressSanitizer + UndefinedBehavior-
# Sanitizer build of everything (which also replays every fuzz corpus), then
# each fuzz target of that build runs for a few seconds under libFuzzer.
# Benchmarks are built, never run. Every test runs once: the first failure of
# a test, a crash included, fails the run, so a test that fails only now and
# then shows instead of passing on a second try.
#
# gcc builds the normal and ThreadSanitizer passes; clang builds the
# AddressSanitizer pass (it compiles instrumented code in about two thirds of
# gcc's time, and its undefined-behaviour checks also catch out-of-range enum
# values). That pass is also instrumented for libFuzzer and links the fuzz
# targets to it, so one build serves the suite and the fuzzing.
#
# While one build's tests run, the next builds go on at a low CPU priority:
# they take only what the tests leave idle (most tests wait on sockets and
# timers), and the tests keep their pace.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/build-options.sh"
bash "$root/scripts/install-deps.sh"

jobs="$(nproc)"
# Tests at a time: four a core (measured on two cores, the normal pass's
# tests use about a sixth of the processor time they take, the sanitizer
# pass's under half), at most 16, which keeps the sanitizer pass's memory
# in bounds.
test_jobs=$((jobs * 4 > 16 ? 16 : jobs * 4))
# The normal pass is the run command's build of the program (the options of
# scripts/build-options.sh, file by file) with the tests and benchmarks
# added. The suite's own code builds without optimisation; benchmarks are
# only checked to build.
normal=(-DZELVANO_TEST_CODE_FLAGS=-O0 -DZELVANO_BENCH_CODE_FLAGS=-O0)
# The sanitizer passes keep line tables for their reports and no full debug
# information; they link with mold, and in each the program's areas and both
# libraries compile as unity builds (the normal pass already compiles every
# file on its own).
sanitized=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" -DCMAKE_C_FLAGS_DEBUG="-g1 -O1"
           -DZELVANO_BUILD_BENCH=OFF -DZELVANO_UNITY_BUILD=ON
           -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold
           -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=mold)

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
    # Every test runs once: a test that fails, also once in a rare timing,
    # fails the run, and so does one that ends on a signal (a crash is never
    # a pass). Most tests wait on sockets, timers and peer processes far more
    # than they compute, so several run at a time on each core.
    ctest --test-dir "$root/build/test-$name" --output-on-failure --no-tests=ignore -j "$test_jobs" \
        --timeout 900 "$@"
}

# Runs a shell script in the background at a low CPU priority (a nice level,
# 10 to 19), its output kept in a log until it is awaited; the script stops at
# its first failing command. Several can run at once, each under its own name.
# Each runs in a session of its own, so that its priority can be changed and
# it can be stopped together with every process it started (ninja puts each
# compiler in a process group of its own, but not in another session).
declare -A background_pid=() background_sid=() background_niceness=()
background() {
    local name="$1" niceness="$2"; shift 2
    mkdir -p "$root/build"
    local sid_file="$root/build/background-$name.sid"
    rm -f "$sid_file"
    nice -n "$niceness" setsid -w bash -c "echo \$\$ >'$sid_file'; set -euo pipefail; $(declare -f configure build); root='$root'; jobs='$jobs'; $1" \
        >"$root/build/background-$name.log" 2>&1 &
    background_pid[$name]=$!
    while [ ! -s "$sid_file" ] && kill -0 "$!" 2>/dev/null; do sleep 0.1; done
    background_sid[$name]="$(cat "$sid_file" 2>/dev/null || true)"
    background_niceness[$name]="$niceness"
}

# Gives a background script's every process the nice level asked for: its
# own while tests run beside it, so that they keep their pace, and 0 while
# nothing else runs, so that on a machine busy with other work the build
# does not crawl on what is left over. Raising the priority again needs root;
# elsewhere the build stays at its own level.
background_priority() {
    local name="$1" level="$2" sid pids
    [ "$level" = own ] && level="${background_niceness[$name]}"
    sid="${background_sid[$name]:-}"
    [ -n "$sid" ] || return 0
    pids="$(ps -s "$sid" -o pid= 2>/dev/null || true)"
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086
    renice -n "$level" -p $pids >/dev/null 2>&1 || true
}

# Stops every background script and all it started.
stop_background() {
    local name
    for name in "${!background_sid[@]}"; do
        [ -n "${background_sid[$name]}" ] && pkill -s "${background_sid[$name]}" 2>/dev/null || true
    done
}

await() {
    local name="$1" status=0
    wait "${background_pid[$name]}" || status=$?
    cat "$root/build/background-$name.log"
    if [ "$status" -ne 0 ]; then
        echo "background build $name failed with status $status" >&2
        exit "$status"
    fi
}

# Waits until a background script has made the given file or has ended.
await_file() {
    local name="$1" file="$2"
    while [ ! -e "$file" ] && kill -0 "${background_pid[$name]}" 2>/dev/null; do
        sleep 1
    done
}

# The run command's build must be a part of the normal pass: the same files
# compiled with the same commands. Its folder is configured here (a few
# seconds, nothing compiled) and its compile commands compared with the
# normal pass's, so a change that makes the two differ fails here and not on
# a newcomer's machine.
check_same_program_build() {
    local release="$root/build/release-check" missing
    echo "=== the run command's build is part of the normal pass ==="
    configure_program "$root" "$release" "${program_only[@]}" >/dev/null
    missing="$(comm -23 <(compile_commands_of "$release") <(compile_commands_of "$root/build/test-normal"))"
    if [ -n "$missing" ]; then
        echo "the run command compiles these differently from the normal pass:" >&2
        echo "$missing" >&2
        return 1
    fi
    echo "$(compile_commands_of "$release" | wc -l) compile commands, all in the normal pass"
}

trap 'stop_background; kill $(jobs -p) 2>/dev/null || true' EXIT
mkdir -p "$root/build"

configure_program "$root" "$root/build/test-normal" -DZELVANO_WERROR=ON "${normal[@]}"
check_same_program_build
build normal

# The sanitizer builds go on behind the normal tests.
rm -f "$root/build/tsan-built"
background sanitizers 10 "
    configure tsan -DZELVANO_WERROR=ON ${sanitized[*]@Q} -DZELVANO_TSAN=ON
    build tsan
    touch '$root/build/tsan-built'
    CC=clang CXX=clang++ configure asan -DZELVANO_WERROR=ON ${sanitized[*]@Q} -DZELVANO_ASAN_UBSAN=ON -DZELVANO_LIBFUZZER=ON \
        -DZELVANO_TEST_CODE_FLAGS=-O0
    build asan"
run_tests normal

# The ThreadSanitizer tests run as soon as their build is done, while the
# AddressSanitizer build goes on. While no tests run, the build has the
# processor at normal priority.
# Without the mark the build has failed: awaiting it shows why and stops.
background_priority sanitizers 0
await_file sanitizers "$root/build/tsan-built"
[ -e "$root/build/tsan-built" ] || await sanitizers
background_priority sanitizers own
run_tests tsan
background_priority sanitizers 0
await sanitizers

run_tests asan -LE '^fuzz$'

echo "=== fuzz runs ==="
ctest --test-dir "$root/build/test-asan" --output-on-failure -L '^fuzz$' -j "$jobs"
