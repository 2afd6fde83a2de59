#!/usr/bin/env python3
"""Makes the program's sound files: keypad tones, chat signal, ringing, call
notice, ring-back, busy and congestion tones.

Every file is PCM WAV, 8000 Hz, 16-bit, mono: the softphone engine's own
format, so its players need no conversion, and a format every Qt sound player
reads. Lengths are whole 20 ms packets: the engine reads its players a packet
at a time and drops a short last packet, which would leave a gap where a
looping tone starts over.

The output is the same on every run (no randomness, no time stamps), so the
committed files can be checked against a new run with --check.

    scripts/make-sounds.py [--out FOLDER] [--check]
"""

import argparse
import io
import math
import os
import sys
import wave

RATE = 8000
PACKET = RATE // 50  # samples in one 20 ms packet
RAMP = 0.005  # seconds of fade at the edges of every burst, against clicks

# The dial, ring-back, busy and congestion tones of Italian exchanges.
LINE_TONE = 425.0

DTMF_ROWS = {"1": 697, "2": 697, "3": 697, "4": 770, "5": 770, "6": 770,
             "7": 852, "8": 852, "9": 852, "s": 941, "0": 941, "p": 941}
DTMF_COLUMNS = {"1": 1209, "2": 1336, "3": 1477, "4": 1209, "5": 1336, "6": 1477,
                "7": 1209, "8": 1336, "9": 1477, "s": 1209, "0": 1336, "p": 1477}


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def ramp_edges(samples):
    n = min(int(RAMP * RATE), len(samples) // 2)
    for i in range(n):
        gain = 0.5 - 0.5 * math.cos(math.pi * i / n)
        samples[i] *= gain
        samples[-1 - i] *= gain
    return samples


def steady(freqs, seconds, amplitude):
    """A burst of the sum of the given sines, each at the given amplitude."""
    count = int(round(seconds * RATE))
    out = [amplitude * sum(math.sin(2 * math.pi * f * i / RATE) for f in freqs)
           for i in range(count)]
    return ramp_edges(out)


def bell(freq, seconds, amplitude, decay):
    """A soft bell-like note: a few harmonics dying away exponentially."""
    partials = ((1.0, 1.0), (2.0, 0.35), (3.0, 0.12))
    count = int(round(seconds * RATE))
    norm = sum(w for _, w in partials)
    out = []
    for i in range(count):
        t = i / RATE
        value = sum(w * math.sin(2 * math.pi * freq * k * t)
                    for k, w in partials if freq * k < RATE / 2)
        out.append(amplitude * math.exp(-t * decay) * value / norm)
    return ramp_edges(out)


def cadence(on, off, periods, amplitude=0.35):
    out = []
    for _ in range(periods):
        out += steady([LINE_TONE], on, amplitude) + silence(off)
    return out


def pad_to_period(samples, seconds):
    """Silence up to the given length, so that a looping file keeps its pace."""
    total = int(round(seconds * RATE))
    if len(samples) > total:
        raise ValueError("sound longer than its period")
    return samples + [0.0] * (total - len(samples))


def sounds():
    table = {}
    for key in DTMF_ROWS:
        # 120 ms of the key's pair, each sine at -12 dBFS, as a telephone
        # keypad plays it.
        table[key] = steady([DTMF_ROWS[key], DTMF_COLUMNS[key]], 0.12, 0.25)
    # Ring-back: 1 s of tone, 4 s of silence; the player loops it.
    table["remoteRingingTone"] = cadence(1.0, 4.0, 1)
    # Busy: 0.5 s on, 0.5 s off; the player loops it.
    table["busyTone"] = cadence(0.5, 0.5, 1)
    # Congestion: 0.2 s on, 0.2 s off. Its player plays the file once, so it
    # holds the few seconds a caller hears before hanging up.
    table["congestionTone"] = cadence(0.2, 0.2, 15)
    # Ringing: two "ding-dong" pairs, then a pause; the player loops it.
    ring = []
    for _ in range(2):
        ring += bell(659.26, 0.34, 0.55, 6.0) + bell(523.25, 0.46, 0.55, 5.0)
    table["ringing"] = pad_to_period(ring, 4.0)
    # Call notice, heard in the speaker during a call: one soft rising pair
    # every 3 s; the player loops it.
    notice = bell(880.0, 0.16, 0.3, 12.0) + bell(1174.66, 0.3, 0.3, 10.0)
    table["callNotice"] = pad_to_period(notice, 3.0)
    # Chat signal: one short soft "pling", played once.
    table["pling"] = pad_to_period(bell(1318.51, 0.4, 0.35, 9.0), 0.4)
    for name, samples in table.items():
        if len(samples) % PACKET:
            raise ValueError(name + ": not a whole number of 20 ms packets")
    return table


def encode(samples):
    frames = bytearray()
    for s in samples:
        v = max(-32767, min(32767, int(round(s * 32767))))
        frames += v.to_bytes(2, "little", signed=True)
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return buffer.getvalue()


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               os.pardir, "zelvano-cti", "resources", "sounds")
    parser = argparse.ArgumentParser(description="Makes the program's sound files.")
    parser.add_argument("--out", default=os.path.normpath(default_out),
                        help="folder of the sound files (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when a file differs from a new run")
    args = parser.parse_args()

    differing = []
    if not args.check:
        os.makedirs(args.out, exist_ok=True)
    for name, samples in sorted(sounds().items()):
        data = encode(samples)
        path = os.path.join(args.out, name + ".wav")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        differing.append(path)
            except OSError:
                differing.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if differing:
        print("differs from a new run: " + ", ".join(differing), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
