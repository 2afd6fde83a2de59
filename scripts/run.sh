#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it.
# Arguments are passed on to the program (-a address, -u user, -p password).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/build-options.sh"
bash "$root/scripts/install-deps.sh"
build="$root/build/release"
configure_program "$root" "$build" "${program_only[@]}"
cmake --build "$build" -j "$(nproc)"
exec "$build/bin/zelvano-cti" "$@"
