#!/usr/bin/env python3
"""Helpers of run.sh, reading what the kernel counts for each process.

  measure.py sample SECONDS LABEL=PID ...   CPU %, context switches/s and
      threads of each process over SECONDS, one line each; with
      --threads also a line per thread (name, CPU %, context switches/s).
  measure.py medians MESSAGES_LOG ...       INVITE->180 and INVITE->200
      medians in ms from SIPp's -trace_msg logs.
"""
import os
import statistics
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")


def task_counts(pid):
    """{tid: (name, cpu ticks, context switches)} of the process's threads."""
    tasks = {}
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        try:
            with open(f"{base}/{tid}/stat") as f:
                stat = f.read()
            with open(f"{base}/{tid}/status") as f:
                status = f.read()
        except OSError:
            continue  # the thread ended meanwhile
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        ticks = int(fields[11]) + int(fields[12])  # utime + stime
        switches = 0
        for line in status.splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
        tasks[tid] = (name, ticks, switches)
    return tasks


def process_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read()
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def sample(seconds, targets, per_thread):
    before = {label: (process_ticks(pid), task_counts(pid)) for label, pid in targets}
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    for label, pid in targets:
        ticks0, tasks0 = before[label]
        tasks1 = task_counts(pid)
        cpu = 100.0 * (process_ticks(pid) - ticks0) / TICK / wall
        # Switches of threads alive at both ends; threads that came or went
        # within the window are left out.
        switches = sum(t[2] - tasks0[tid][2] for tid, t in tasks1.items() if tid in tasks0)
        threads = f"{len(tasks1)}" if len(tasks0) == len(tasks1) else f"{len(tasks0)}->{len(tasks1)}"
        print(f"{label}: cpu {cpu:.2f} %  cs/s {switches / wall:.0f}  threads {threads}")
        if per_thread:
            for tid, (name, ticks, sw) in sorted(tasks1.items(), key=lambda kv: int(kv[0])):
                if tid not in tasks0:
                    continue
                t_cpu = 100.0 * (ticks - tasks0[tid][1]) / TICK / wall
                print(f"    {label} thread {tid:>7} {name:<16} cpu {t_cpu:6.2f} %  cs/s {(sw - tasks0[tid][2]) / wall:7.0f}")


def medians(paths):
    """Times from each call's first INVITE sent to its 180 and 200
    received, from the microsecond stamps of SIPp's -trace_msg log."""
    sent, to180, to200 = {}, [], []
    for path in paths:
        with open(path, errors="replace") as f:
            blocks = f.read().split("----------------------------------------------- ")[1:]
        for block in blocks:
            lines = block.splitlines()
            if len(lines) < 3:
                continue
            stamp = lines[0].split()[-1]  # e.g. 02:41:20.614420
            h, m, sec = stamp.split(":")
            t = (int(h) * 60 + int(m)) * 60 + float(sec)
            body = [l for l in lines[1:] if l.strip()]
            if len(body) < 2:
                continue
            first = body[1]
            call = next((l.split(":", 1)[1].strip() for l in body if l.lower().startswith("call-id:")), None)
            if call is None:
                continue
            if "sent" in body[0] and first.startswith("INVITE "):
                sent.setdefault(call, t)
            elif "received" in body[0] and call in sent and "INVITE" in "".join(
                    l for l in body if l.lower().startswith("cseq:")):
                if first.startswith("SIP/2.0 180"):
                    to180.append((t - sent[call]) * 1000.0)
                elif first.startswith("SIP/2.0 200"):
                    to200.append((t - sent[call]) * 1000.0)
    fmt = lambda v: f"{statistics.median(v):.2f} ms (n={len(v)})" if v else "none"
    print(f"INVITE->180 median {fmt(to180)}  INVITE->200 median {fmt(to200)}")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "sample":
        args = [a for a in sys.argv[3:] if a != "--threads"]
        targets = [tuple(a.split("=", 1)) for a in args]
        sample(float(sys.argv[2]), [(label, int(pid)) for label, pid in targets], "--threads" in sys.argv)
    elif len(sys.argv) >= 3 and sys.argv[1] == "medians":
        medians(sys.argv[2:])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


main()
