#!/usr/bin/env bash
# This engine and baresip side by side, as callees of the same SIPp calls
# (G.711 20 ms; SIPp echoes each callee's RTP back, so media flows both
# ways), in a network namespace of the run's own; needs root.
#   engine:  bench/engine_callee at 127.0.0.2:5080, a looping WAV player into
#            each line and each line into a WAV recorder.
#   baresip: 127.0.0.1:5070, auto-answer, aufile source (the same WAV),
#            ALSA's default device into a PulseAudio null sink.
# Prints, for 0, 1 and 10 calls, CPU %, context switches/s and threads of
# each, the engine/baresip ratios, and INVITE->180/200 medians.
#
#   bench/engine-vs-baresip/run.sh [BUILD_DIR] [--threads]
#   SECONDS_PER_STEP (default 8) sets the measuring window; KEEP_WORK=1
#   keeps the logs and SIPp's files.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:-$here/../../build}"
build="$(cd "$build" && pwd)"
threads="${2:-}"
if [ -z "${ZELVANO_BENCH_NETNS:-}" ]; then
    exec unshare -n env ZELVANO_BENCH_NETNS=1 "$0" "$build" "$threads"
fi
window="${SECONDS_PER_STEP:-8}"
callee="$build/bench/engine_callee"
measure="$here/measure.py"
[ -x "$callee" ] || { echo "build engine_callee first: $callee" >&2; exit 1; }

ip link set lo up
ip addr add 127.0.0.2/32 dev lo
ip addr add 127.0.0.4/32 dev lo

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${KEEP_WORK:-}" ]; then echo "logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
mkdir -p "$work/run" "$work/home" "$work/engine" "$work/baresip"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"

# Twenty seconds of a 1 kHz tone, 8 kHz 16-bit mono.
python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * i / 8))) for i in range(160000)))
PY

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    -L "module-null-sink sink_name=nullsink" -L "module-native-protocol-unix auth-anonymous=1" \
    -L module-always-sink >"$work/pulse.log" 2>&1 &
pids+=($!)

cat >"$work/baresip/config" <<CFG
poll_method epoll
sip_listen 127.0.0.1:5070
call_max_calls 20
net_interface 127.0.0.1
rtp_ports 30000-30999
audio_player alsa,default
audio_source aufile,$work/tone.wav
audio_alert alsa,default
module_path /usr/lib/baresip/modules
module g711.so
module aufile.so
module alsa.so
module_app account.so
module_app menu.so
CFG
echo "<sip:bench@127.0.0.1:5070>;regint=0;answermode=auto" >"$work/baresip/accounts"
sleep 0.5
baresip -f "$work/baresip" </dev/null >"$work/baresip.log" 2>&1 &
baresip_pid=$!
pids+=($baresip_pid)

"$callee" 127.0.0.2 5080 "$work/tone.wav" "$work/engine" >"$work/engine.log" 2>&1 &
engine_pid=$!
pids+=($engine_pid)
for _ in $(seq 300); do grep -q ready "$work/engine.log" && break; sleep 0.1; done
grep -q ready "$work/engine.log" || { echo "engine did not start:" >&2; cat "$work/engine.log" >&2; exit 1; }
sleep 2

sample() {
    python3 "$measure" sample "$window" engine="$engine_pid" baresip="$baresip_pid" $threads | tee -a "$work/figures"
}

# SIPp callers, one per callee, the same scenario and rate.
call() {
    local name="$1" target="$2" port="$3" media="$4" calls="$5" hold="$6"
    mkdir -p "$work/sipp-$name-$calls"
    # Each caller in a folder of its own: SIPp names its message log after
    # the scenario and its process id.
    (cd "$work/sipp-$name-$calls" && sipp -sf "$here/uac_bench_call.xml" -i 127.0.0.4 -p "$port" -mp "$media" -rtp_echo \
        -m "$calls" -l "$calls" -r 10 -d "$hold" -trace_msg -bg \
        -trace_err "$target" >"$work/sipp-$name-$calls/out" 2>&1) || true  # -bg: the status says nothing
}

ratio() {
    awk -v e="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", e / b; else print "-" }'
}

declare -A idle_cpu
report() {
    local calls="$1" e b e_cpu b_cpu e_cs b_cs
    e="$(grep '^engine:' "$work/figures" | tail -1)"
    b="$(grep '^baresip:' "$work/figures" | tail -1)"
    e_cpu="$(awk '{print $3}' <<<"$e")"; b_cpu="$(awk '{print $3}' <<<"$b")"
    e_cs="$(awk '{print $6}' <<<"$e")"; b_cs="$(awk '{print $6}' <<<"$b")"
    if [ "$calls" = 0 ]; then
        idle_cpu[engine]="$e_cpu"; idle_cpu[baresip]="$b_cpu"
        echo "ratio engine/baresip: cpu $(ratio "$e_cpu" "$b_cpu")  cs/s $(ratio "$e_cs" "$b_cs")"
    else
        local e_call b_call
        e_call="$(awk -v c="$e_cpu" -v i="${idle_cpu[engine]}" -v n="$calls" 'BEGIN { printf "%.2f", (c - i) / n }')"
        b_call="$(awk -v c="$b_cpu" -v i="${idle_cpu[baresip]}" -v n="$calls" 'BEGIN { printf "%.2f", (c - i) / n }')"
        echo "per call above idle: engine $e_call %  baresip $b_call %"
        echo "ratio engine/baresip: cpu $(ratio "$e_cpu" "$b_cpu")  per call $(ratio "$e_call" "$b_call")  cs/s $(ratio "$e_cs" "$b_cs")"
    fi
}

echo "== 0 calls (started and idle) =="
sample
report 0

for calls in 1 10; do
    # Calls held well beyond the window: on a loaded machine starting the
    # sampler alone can take seconds.
    hold=$(( (window + 20) * 1000 ))
    call engine 127.0.0.2:5080 5090 40000 "$calls" "$hold"
    call baresip 127.0.0.1:5070 5092 42000 "$calls" "$hold"
    # Calls placed at 10 a second; media settles before the window.
    sleep $(( calls / 10 + 3 ))
    echo "== $calls call(s) =="
    sample
    report "$calls"
    # The callers end after their BYEs; -bg printed their process ids.
    for out in "$work"/sipp-*-"$calls"/out; do
        caller="$(grep -o 'PID=\[[0-9]*\]' "$out" | tr -dc 0-9)"
        for _ in $(seq 300); do [ -n "$caller" ] && [ -d "/proc/$caller" ] || break; sleep 0.2; done
    done
    for name in engine baresip; do
        printf '%s: ' "$name"
        python3 "$measure" medians "$work/sipp-$name-$calls"/*_messages.log 2>/dev/null || echo "no timings"
    done
done
