#!/usr/bin/env bash
# Builds one fuzz target with clang and libFuzzer (ASan and UBSan on) and
# runs it for SECONDS over its seed corpus and dictionary.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options ...]
#   scripts/fuzz.sh cti_stream 600 -jobs=2 -workers=2
#
# New inputs go to build/fuzz-clang/tests/fuzz/TARGET/corpus-TARGET, faults
# (crash-*, leak-*, timeout-*) beside it. ZELVANO_FUZZ_BUILD picks another
# build folder; ZELVANO_FUZZ_JOBS the build's parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [libFuzzer options ...]" >&2
    echo "targets:" $(cd "$root/tests/fuzz" && for d in */; do [ -d "$d/corpus" ] && echo "${d%/}"; done) >&2
    exit 2
fi
target="$1"
seconds="$2"
shift 2
src="$root/tests/fuzz/$target"
if [ ! -d "$src/corpus" ]; then
    echo "no fuzz target '$target' under tests/fuzz" >&2
    exit 2
fi

dir="${ZELVANO_FUZZ_BUILD:-$root/build/fuzz-clang}"
if [ ! -f "$dir/build.ninja" ]; then
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DZELVANO_LIBFUZZER=ON -DZELVANO_BUILD_BENCH=OFF "${launcher[@]}"
fi
cmake --build "$dir" --target "fuzz_$target" -j "${ZELVANO_FUZZ_JOBS:-$(nproc)}"

out="$dir/tests/fuzz/$target"
mkdir -p "$out/corpus-$target"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/")
[ -f "$src/$target.dict" ] && args+=(-dict="$src/$target.dict")

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES='*.debug=false'
cd "$out"
exec "$dir/bin/fuzz_$target" "${args[@]}" "$@" "$out/corpus-$target" "$src/corpus"
