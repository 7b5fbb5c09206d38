#!/usr/bin/env python3
"""make bench, the trace tools: each tool timed beside its floor in the same
run, the two in turns so that both meet the same load, and their figures
written into docs/performance.md between the trace tools' markers.

Usage: trace_tools.py BIN_DIR WORK_DIR DOC
"""
import json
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


CHECK_SCENARIOS = 30
SUITE = [DEMO, "tests/scenarios/ability_empties.toml", "tests/scenarios/key_edges.toml",
         "tests/scenarios/switch_terrain.toml"]


def make_suite(sim, work):
    """30 scenarios, the project's four in turn, and their golden traces."""
    folder = os.path.join(work, "check")
    scenarios = os.path.join(folder, "scenarios")
    golden = os.path.join(folder, "golden")
    if not os.path.isdir(golden):
        os.makedirs(scenarios, exist_ok=True)
        for i in range(CHECK_SCENARIOS):
            with open(SUITE[i % len(SUITE)]) as source:
                text = source.read()
            with open(os.path.join(scenarios, f"s{i:02d}.toml"), "w") as copy:
                copy.write(text)
        subprocess.run([sim, "check", scenarios, "--golden", golden, "--update"], check=True,
                       stdout=subprocess.DEVNULL)
    return scenarios, golden


def runs_cpu(sim, scenarios, work):
    """CPU seconds of the suite's runs alone, as check starts them."""
    total = 0.0
    out = os.path.join(work, "check", "run")
    for name in sorted(os.listdir(scenarios)):
        _wall, cpu = run([sim, "run", os.path.join(scenarios, name), "--out", out,
                          "--no-pictures", "--compress", "--no-sync"])
        total += cpu
    subprocess.run(["rm", "-rf", out], check=True)
    return total


def check_section(sim, work):
    scenarios, golden = make_suite(sim, work)
    jobs = [j for j in (1, 2, 4, 8) if j <= (os.cpu_count() or 1)]
    walls, cpus = {}, {}
    for _ in range(3):
        for j in jobs:
            wall, cpu = run([sim, "check", scenarios, "--golden", golden, "-j", str(j)])
            walls.setdefault(j, []).append(wall)
            cpus.setdefault(j, []).append(cpu)
    runs = statistics.median(runs_cpu(sim, scenarios, work) for _ in range(3))
    check_cpu = statistics.median(cpus[1])
    share = max(0.0, check_cpu - runs) / check_cpu
    base = statistics.median(walls[1])
    rows = []
    for j in jobs:
        wall = statistics.median(walls[j])
        rows.append(f"| {j} | {wall:.3f} | {base / wall:.2f} | {min(j, CHECK_SCENARIOS)} | "
                    f"{statistics.median(cpus[j]):.3f} |")
    text = ("## check: its CPU in its runs, and its runs over -j\n\n"
            f"`check` of {CHECK_SCENARIOS} scenarios (the project's four in turn) against their "
            "golden traces, each figure the median of three. *CPU* is check's with its runs'; "
            "the runs' alone are the same runs started one by one as check starts them "
            f"({runs:.3f} s of CPU), and the rest is check's own: the comparisons, starting "
            "the runs and waiting for them.\n\n"
            "| -j | wall s | speed-up on -j 1 | ideal | CPU s |\n|---:|---:|---:|---:|---:|\n" +
            "\n".join(rows) +
            f"\n\nAt -j 1, check's own part is {share * 100:.1f} % of its CPU "
            f"({max(0.0, check_cpu - runs):.3f} of {check_cpu:.3f} s; its runs alone took "
            f"{runs:.3f} s).\n")
    targets = [f"| check: comparisons at most 25 % of its CPU | {share * 100:.1f} %, "
               f"{verdict(share, 0.25)} |"]
    return text, targets


def view_bench(sim_bin, runs, name):
    """Seconds of one of halvenor-view-bench's benchmarks, as it timed itself."""
    done = subprocess.run([os.path.join(sim_bin, "halvenor-view-bench")] + runs +
                          [f"--benchmark_filter=^view/{name}(/|$)", "--benchmark_format=json"],
                          check=True, capture_output=True, text=True)
    result = json.loads(done.stdout)["benchmarks"][0]
    scale = {"s": 1.0, "ms": 1e-3, "us": 1e-6, "ns": 1e-9}[result["time_unit"]]
    return result["real_time"] * scale


def index_section(sim_bin, work):
    sim = os.path.join(sim_bin, "halvenor-sim")
    plain, _ = make_trace(sim, work, "big", [])
    packed, _ = make_trace(sim, work, "big-zstd", ["--compress"])
    runs = [os.path.dirname(plain), os.path.dirname(packed)]
    rows, targets = [], []
    for kind, floor, shell, limit, floor_name in (
            ("plain", ["wc", "-l", plain], False, 2.0, "`wc -l`"),
            ("zstd", f"zstd -dc {packed} | wc -l", True, 1.5, "`zstd -dc \\| wc -l`")):
        tools, floors, ratios = [], [], []
        for _ in range(REPEATS):
            t = view_bench(sim_bin, runs, f"index/{kind}")
            f, _cpu = run(floor, shell=shell)
            tools.append(t)
            floors.append(f)
            ratios.append(t / f)
        kept = statistics.median(view_bench(sim_bin, runs, f"index_kept/{kind}")
                                 for _ in range(3))
        ratio = statistics.median(ratios)
        rows.append(f"| {kind} | {statistics.median(tools):.3f} | {floor_name} "
                    f"{statistics.median(floors):.3f} | {ratio:.2f} | {kept:.4f} |")
        targets.append(f"| view's index of a {kind} trace at most {limit} × {floor_name} | "
                       f"{ratio:.2f} ×, {verdict(ratio, limit)} |")
        targets.append(f"| view's second start on the same {kind} trace under 0.2 s | "
                       f"{kept:.4f} s, {verdict(kept, 0.2)} |")
    text = ("## view's index against wc\n\n"
            "The first view of the 300 MB traces above reads the whole trace and writes its "
            "index beside it; a second view of the same trace takes that index "
            "(`halvenor-view-bench`'s `view/index` and `view/index_kept`, which time "
            "`OpenRun`). Medians of "
            f"{REPEATS} turns of the index and its floor.\n\n"
            "| trace | first view s | floor s | ratio | second view s |\n"
            "|---|---:|---|---:|---:|\n" + "\n".join(rows) + "\n")
    return text, targets


def main():
    sim_bin, work, doc = sys.argv[1:4]
    sim = os.path.join(sim_bin, "halvenor-sim")
    os.makedirs(work, exist_ok=True)
    load = os.getloadavg()[0]
    stamp = datetime.now(timezone.utc).replace(microsecond=0).isoformat()
    sections, targets = [], []
    for section in (diff_section, check_section, index_section):
        text, more = section(sim_bin if section is index_section else sim, work)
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
