#!/usr/bin/env python3
"""make bench, the trace tools: each tool timed beside its floor in the same
run, the two in turns so that both meet the same load, and their figures
written into docs/performance.md between the trace tools' markers.

Usage: trace_tools.py BIN_DIR WORK_DIR DOC
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timezone

REPEATS = 7
DEMO = "scenarios/demo.toml"
# The demo lengthened to a trace of about 300 MB.
BIG_FRAMES = 330000

BEGIN = "<!-- measured by make bench, trace tools: begin -->\n"
END = "<!-- measured by make bench, trace tools: end -->\n"


def run(command, shell=False):
    """Wall and CPU seconds of one command, whose output is thrown away."""
    before = os.times()
    start = time.perf_counter()
    done = subprocess.run(command, shell=shell, stdout=subprocess.DEVNULL,
                          executable="/bin/bash" if shell else None)
    wall = time.perf_counter() - start
    after = os.times()
    if done.returncode not in (0, 1):
        sys.exit(f"trace_tools.py: {command} failed with status {done.returncode}")
    cpu = (after.children_user - before.children_user) + (after.children_system -
                                                          before.children_system)
    return wall, cpu


def paired(tool, floor, shell_floor=False):
    """Median wall seconds of each, and the median of their ratios run by run."""
    tools, floors, ratios = [], [], []
    for _ in range(REPEATS):
        t, _cpu = run(tool)
        f, _cpu = run(floor, shell=shell_floor)
        tools.append(t)
        floors.append(f)
        ratios.append(t / f)
    return statistics.median(tools), statistics.median(floors), statistics.median(ratios)


def make_trace(sim, work, name, extra):
    out = os.path.join(work, name)
    if not os.path.isdir(os.path.join(out, "replay")):
        subprocess.run([sim, "run", DEMO, "--frames", str(BIG_FRAMES), "--out", out,
                        "--no-pictures"] + extra, check=True, stdout=subprocess.DEVNULL)
    trace = os.path.join(out, "trace.jsonl" + (".zst" if extra else ""))
    twin = os.path.join(work, name + "-copy" + (".jsonl.zst" if extra else ".jsonl"))
    if not os.path.isfile(twin):
        subprocess.run(["cp", trace, twin], check=True)
    # In the page cache, as the floors read them.
    for path in (trace, twin):
        with open(path, "rb") as f:
            while f.read(1 << 24):
                pass
    return trace, twin


def verdict(measured, limit):
    return "met" if measured <= limit else "**missed**"


def diff_section(sim, work):
    plain, plain_copy = make_trace(sim, work, "big", [])
    packed, packed_copy = make_trace(sim, work, "big-zstd", ["--compress"])
    size = os.path.getsize(plain) / 1e6
    rows, targets = [], []
    d, c, ratio = paired([sim, "diff", plain, plain_copy], ["cmp", plain, plain_copy])
    rows.append(f"| diff of equal plain traces | {d:.3f} | `cmp` {c:.3f} | {ratio:.2f} |")
    targets.append(f"| diff of equal plain traces at most 2 × `cmp` | {ratio:.2f} ×, "
                   f"{verdict(ratio, 2.0)} |")
    floor = f"zstd -dc {packed} | cmp - {plain_copy}"
    d, z, ratio = paired([sim, "diff", packed, packed_copy], floor, shell_floor=True)
    rows.append(f"| diff of equal compressed traces | {d:.3f} | `zstd -dc \\| cmp` {z:.3f} | "
                f"{ratio:.2f} |")
    targets.append(f"| diff of equal compressed traces at most 1.5 × `zstd -dc \\| cmp` | "
                   f"{ratio:.2f} ×, {verdict(ratio, 1.5)} |")
    text = ("## diff against cmp\n\n"
            f"Two equal traces of the demo lengthened to {BIG_FRAMES} frames, "
            f"{size:.0f} MB plain ({os.path.getsize(packed) / 1e6:.0f} MB compressed), "
            "both in the page cache. Each figure is the median of "
            f"{REPEATS} runs, the tool and its floor in turns; the ratio is the median of "
            "the ratios of each turn. The compressed floor decompresses one trace into `cmp` "
            "against the other's plain text.\n\n"
            "| workload | tool s | floor s | ratio |\n|---|---:|---|---:|\n" + "\n".join(rows) +
            "\n")
    return text, targets


def main():
    sim_bin, work, doc = sys.argv[1:4]
    sim = os.path.join(sim_bin, "halvenor-sim")
    os.makedirs(work, exist_ok=True)
    load = os.getloadavg()[0]
    stamp = datetime.now(timezone.utc).replace(microsecond=0).isoformat()
    sections, targets = [], []
    for section in (diff_section,):
        text, more = section(sim, work)
        sections.append(text)
        targets += more
    block = (f"Measured {stamp} on {os.cpu_count()} CPUs shared with other builds "
             f"(load average {load:.2f} at the start).\n\n" + "\n".join(sections) +
             "\n## Targets of the trace tools\n\n| target | measured |\n|---|---|\n" +
             "\n".join(targets) + "\n")
    with open(doc) as f:
        content = f.read()
    if BEGIN in content and END in content:
        head, rest = content.split(BEGIN, 1)
        tail = rest.split(END, 1)[1]
        content = head + BEGIN + block + END + tail
    else:
        content = content.rstrip("\n") + "\n\n# The trace tools\n\n" + BEGIN + block + END
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(doc)), prefix=".perf-")
    with os.fdopen(fd, "w") as f:
        f.write(content)
    os.chmod(temporary, 0o644)
    os.replace(temporary, doc)


if __name__ == "__main__":
    main()
