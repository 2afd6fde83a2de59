#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
# Arguments are passed on to the program (-a address, -u user, -p password).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DZELVANO_BUILD_TESTS=OFF -DZELVANO_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/bin/zelvano-cti" "$@"
