# Sourced by run.sh and test.sh: the one place where the program's build is
# configured. The run command builds the program with these options; the
# test suite's normal pass builds the same program with the same options and
# only adds its tests and benchmarks. Neither is a unity build: each source
# file is compiled on its own, as anyone building the project compiles it, so
# a file that uses a class it does not include fails CI as it fails the run
# command.
program_options=(
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
    -DZELVANO_UNITY_BUILD=OFF
    -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold
    -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold
    -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=mold)

# The run command's build: the program alone.
program_only=(-DZELVANO_BUILD_TESTS=OFF -DZELVANO_BUILD_BENCH=OFF)

# configure_program ROOT DIR [extra options]: configures DIR as above.
configure_program() {
    local src="$1" dir="$2"; shift 2
    cmake -S "$src" -B "$dir" -G Ninja "${program_options[@]}" "$@"
}

# The compile commands of a configured build folder, one a line, with the
# folder's own path and -Werror taken out, sorted: two folders that compile
# the same files the same way give the same lines.
compile_commands_of() {
    local dir
    dir="$(cd "$1" && pwd)"
    sed -n 's/^ *"command": "\(.*\)",\{0,1\}$/\1/p' "$dir/compile_commands.json" |
        sed -e "s|$dir/|<build>/|g" -e 's/ -Werror\b//g' | sort
}
