#!/usr/bin/env python3
"""The tables of BENCHMARKS.md, in markdown, from one run of bench/run.sh.

    bench/tables.py BENCHMARK_JSON COMMIT [REPORT ...]

BENCHMARK_JSON is Google Benchmark's JSON output (with repetitions: the medians are used);
each REPORT is the output of one run of bench/memory.sh or of bench/tick-cpu.sh.

A benchmark is shown in the table that names it below; a benchmark that no table names is
listed under "Other benchmarks", so that a new one shows up before it has its own row. Adding
a row to a table is one line in its list.
"""

import json
import platform
import re
import subprocess
import sys
from dataclasses import dataclass


@dataclass
class Compared:
    """A row that sets a benchmark against another: the ratio of the two, and its goal."""
    label: str
    ours: str            # benchmark name
    theirs: str          # benchmark name of what it is compared with
    goal: float | None   # the ratio should be at most this


# The idle tick: (jobs listed, benchmark).
TICK_ROWS = [
    (10, "IdleScheduleCheck/10"),
    (1000, "IdleScheduleCheck/1000"),
]

DATE_TIME_ROWS = [
    Compared("value to text: `DateTimeText` / `gmtime_r` + `strftime`",
             "BM_DateTimeText", "BM_strftime", 1.0),
    Compared("text to value: `ParseDateTime` / `strptime` + `timegm`",
             "BM_ParseDateTime", "BM_strptime", 0.8),
]

# Work over the job folder against its two floors, both with the bare platform calls: the
# folder listed and every job file read whole (the old floor: what a rebuild that reads every
# file cannot go below), and the folder listed alone, a status call per file (the new floor:
# what a rebuild that reads no file cannot go below). Where one file changed, the new floor
# also reads that one file. The new floor of a kept rebuild ("<benchmark>:floor") is timed in
# the same iterations as the rebuild, one after the other.
@dataclass
class AgainstFloors:
    label: str
    ours: str
    old_floor: str
    old_goal: float | None
    new_floor: str
    new_goal: float | None


JOB_FOLDER_ROWS = [
    AgainstFloors("rebuild, nothing changed (`DiscoverJobs`, what it read kept), 10 job files",
                  "Rebuild/10", "RebuildFloor/10", None, "Rebuild/10:floor", None),
    AgainstFloors("rebuild, nothing changed, 1,000 job files",
                  "Rebuild/1000", "RebuildFloor/1000", 0.3, "Rebuild/1000:floor", None),
    AgainstFloors("rebuild, nothing changed, 10,000 job files",
                  "Rebuild/10000", "RebuildFloor/10000", 0.3, "Rebuild/10000:floor", None),
    AgainstFloors("rebuild, one job file rewritten since the last, 1,000 job files "
                  "(new floor: and that file read)",
                  "RebuildOneChanged/1000", "RebuildFloor/1000", None,
                  "RebuildOneChanged/1000:floor", 1.0),
    AgainstFloors("the same, 10,000 job files",
                  "RebuildOneChanged/10000", "RebuildFloor/10000", None,
                  "RebuildOneChanged/10000:floor", 1.0),
    AgainstFloors("rebuild reading every file (the first tick after idling), 10 job files",
                  "RebuildReadingEveryFile/10", "RebuildFloor/10", None, "ListingFloor/10", None),
    AgainstFloors("the same, 1,000 job files",
                  "RebuildReadingEveryFile/1000", "RebuildFloor/1000", 1.15,
                  "ListingFloor/1000", None),
    AgainstFloors("the same, 10,000 job files",
                  "RebuildReadingEveryFile/10000", "RebuildFloor/10000", 1.15,
                  "ListingFloor/10000", None),
]

# The real scheduler's tick (bench/tick-cpu.sh: its CPU time over many ticks, the backup
# application running, 1,000 job files that do not change) against the old floor of the
# same number of files, measured right after it (or else the median of the benchmarks' run).
TICK_CPU_FLOOR = "RebuildFloor/1000"
TICK_CPU_GOAL = 0.35

# The companion lister against the scheduler's own work over the same 1,000 job files.
LISTER_ROWS = [
    Compared("listing 1,000 job files / the scheduler's rebuild of them",
             "ListerVsRebuild_Lister", "ListerVsRebuild_SchedulerRebuild", 2.0),
    Compared("the same with a store of 1,000 lines / the scheduler's first tick (rebuild and check)",
             "ListerVsRebuild_ListerWithStore", "ListerVsRebuild_SchedulerFirstTickWithStore", 2.0),
]

MEMORY_GOAL = 0.85  # the scheduler's resident memory over cron's, idle and running, in every run


def median_times(path):
    """Benchmark name -> (CPU time of the median repetition, its unit)."""
    with open(path) as f:
        run = json.load(f)
    times, single = {}, {}
    repetitions = max((b.get("repetitions", 1) for b in run["benchmarks"]), default=1)
    for b in run["benchmarks"]:
        if b.get("error_occurred"):
            times[b["run_name"]] = None
        elif b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            times[b["run_name"]] = (b["cpu_time"], b["time_unit"])
            if "floor" in b:  # a floor timed in the same iterations (TimeFloorBeside)
                times[b["run_name"] + ":floor"] = (b["floor"], "s")
        elif b.get("run_type") == "iteration":
            single[b["run_name"]] = (b["cpu_time"], b["time_unit"])
    for name, value in single.items():  # a run without repetitions has no aggregates
        times.setdefault(name, value)
    return run["context"], times, repetitions


UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(value):
    return value[0] * UNIT_SECONDS[value[1]]


def significant(x, digits=3):
    """x with `digits` significant digits at most, thousands separated."""
    if x == 0:
        return "0"
    text = f"{x:.{digits}g}"
    if "e" in text:
        text = f"{float(text):.0f}"
    whole, _, fraction = text.partition(".")
    return f"{int(whole):,}" + (f".{fraction}" if fraction else "")


def duration(s):
    for unit, size in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if s >= size or unit == "ns":
            return f"{significant(s / size)} {unit}"


def ratio_cells(ratio, goal):
    cells = [f"{ratio:.2f}"]
    if goal is not None:
        cells.append(f"at most {goal}: {'met' if ratio <= goal else '**not met**'}")
    else:
        cells.append("")
    return cells


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def compared_table(rows, times, used, first_column, ours_column, theirs_column):
    out = []
    for row in rows:
        if row.ours not in times or row.theirs not in times:
            continue
        used.update((row.ours, row.theirs))
        ours, theirs = times[row.ours], times[row.theirs]
        if ours is None or theirs is None:
            out.append([row.label, "failed" if ours is None else duration(seconds(ours)),
                        "failed" if theirs is None else duration(seconds(theirs)), "", ""])
            continue
        ratio = seconds(ours) / seconds(theirs)
        out.append([row.label, duration(seconds(ours)), duration(seconds(theirs))] +
                   ratio_cells(ratio, row.goal))
    if not out:
        return None
    return table([first_column, ours_column, theirs_column, "ratio", "goal"], out)


def floors_table(rows, times, used):
    out = []
    for row in rows:
        names = (row.ours, row.old_floor, row.new_floor)
        if any(name not in times for name in names):
            continue
        used.update(names)
        ours, old, new = (times[name] for name in names)
        cells = [row.label, "failed" if ours is None else duration(seconds(ours))]
        for floor, goal in ((old, row.old_goal), (new, row.new_goal)):
            if ours is None or floor is None:
                cells += ["failed" if floor is None else duration(seconds(floor)), "", ""]
            else:
                cells += [duration(seconds(floor))] + ratio_cells(seconds(ours) / seconds(floor), goal)
        out.append(cells)
    if not out:
        return None
    return table(["work over the job folder", "time", "old floor: listing and every file read",
                  "ratio", "goal", "new floor: listing alone", "ratio", "goal"], out)


def read_reports(paths):
    """The runs of bench/memory.sh (per run: the VmRSS and RssAnon, in kB, of the idle
    scheduler, the scheduler while the backup application runs, and cron) and of
    bench/tick-cpu.sh (per run: CPU milliseconds per tick, ticks, bytes read, and the floor
    in milliseconds measured right after it, where it was)."""
    memory, ticks = [], []
    for path in paths:
        rss = {}
        with open(path) as f:
            for line in f:
                found = re.match(r"tick cpu: ([0-9.]+) ms per tick, ([0-9.]+) ticks, ([0-9]+) bytes",
                                 line)
                if found:
                    ticks.append([float(found[1]), float(found[2]), int(found[3]), None])
                    continue
                found = re.match(r"floor: ([0-9.]+) ms", line)
                if found and ticks:
                    ticks[-1][3] = float(found[1]) / 1000
                    continue
                # The process's label, then VmRSS, VmHWM, RssAnon, RssFile
                fields = line[26:].split()
                for process, prefix in (("running", "scheduler, backup running"),
                                        ("idle", "scheduler,"), ("cron", "cron -f")):
                    if line.startswith(prefix):
                        rss[process] = (int(fields[0]), int(fields[2]))
                        break
        if len(rss) == 3:
            memory.append(rss)
    return memory, ticks


def machine_line(context):
    cpu = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            cpu = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    system = platform.system()
    try:
        with open("/etc/os-release") as f:
            system = re.search(r'^PRETTY_NAME="?([^"\n]*)', f.read(), re.M).group(1)
    except (OSError, AttributeError):
        pass

    def version(command):
        try:
            out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
            return out.splitlines()[0].strip()
        except (OSError, subprocess.CalledProcessError, IndexError):
            return "unknown"

    compiler = version(["c++", "--version"])
    library = version(["dpkg-query", "-W", "-f=${Version}", "libbenchmark-dev"])
    l2 = [c for c in context.get("caches", []) if c["level"] == 2]
    cache = f", L2 {l2[0]['size'] // 1024} KiB per core" if l2 else ""
    return (f"{context.get('num_cpus', '?')} cores of {cpu} at "
            f"{context.get('mhz_per_cpu', 0) / 1000:.1f} GHz{cache}; {system}; {compiler}; "
            f"Google Benchmark {library}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    context, times, repetitions = median_times(sys.argv[1])
    commit = sys.argv[2]
    memory, ticks = read_reports(sys.argv[3:])
    used = set()
    load = context.get("load_avg", [])

    date = context.get("date", "?")
    print(f"Measured with `bash bench/run.sh` on {date[:10]} at {date[11:16]} "
          f"(UTC{date[19:] or '?'}), commit {commit}, build preset `native`.  ")
    print(f"Machine: {machine_line(context)}.  ")
    if load:
        print(f"Load average when the benchmarks began: {load[0]:.1f} (1 min), "
              f"{load[1]:.1f} (5 min).  ")
    print("Times are CPU times of one operation" +
          (f", the median of {repetitions} repetitions run interleaved at random."
           if repetitions > 1 else ", from one repetition."))

    rows = [[f"{jobs:,}", duration(seconds(times[name])),
             duration(seconds(times[name]) / jobs)]
            for jobs, name in TICK_ROWS if times.get(name)]
    used.update(name for _, name in TICK_ROWS)
    if rows:
        print("\n#### The idle tick\n")
        print(table(["jobs listed", "one tick", "per job"], rows))

    text = compared_table(DATE_TIME_ROWS, times, used, "operation", "ours", "C library")
    if text:
        print("\n#### Date-time text against the C library\n")
        print(text)

    text = floors_table(JOB_FOLDER_ROWS, times, used)
    if text:
        print("\n#### Work over the job folder against its floors\n")
        print(text)

    median_floor = times.get(TICK_CPU_FLOOR)
    rows = []
    for run, (cpu, count, read, floor) in enumerate(ticks, 1):
        floor = floor or (median_floor and seconds(median_floor))
        if floor:
            rows.append([str(run), f"{cpu:.2f} ms", f"{count:.0f}", f"{read:,}", duration(floor)] +
                        ratio_cells(cpu / 1000 / floor, TICK_CPU_GOAL))
    if rows:
        used.add(TICK_CPU_FLOOR)
        print("\n#### The real scheduler's tick, the backup application running, 1,000 job files "
              "unchanged\n")
        print(table(["run", "CPU time per tick", "ticks", "job file bytes read in them",
                     "old floor, right after (listing and every file read)", "ratio", "goal"],
                    rows))

    text = compared_table(LISTER_ROWS, times, used, "companion lister", "lister", "scheduler")
    if text:
        print("\n#### The companion lister against the scheduler\n")
        print(text)

    if memory:
        print("\n#### Resident memory, 1,000 jobs listed\n")
        rows = []
        for run, rss in enumerate(memory, 1):
            cron, cron_own = rss["cron"]
            row = [str(run)]
            for state in ("idle", "running"):
                ours, ours_own = rss[state]
                row += [f"{ours:,} kB", f"{ours_own:,} kB"]
            row += [f"{cron:,} kB", f"{cron_own:,} kB"]
            for state in ("idle", "running"):
                ratio = rss[state][0] / cron
                row.append(f"{ratio:.2f}: {'met' if ratio <= MEMORY_GOAL else '**not met**'}")
            rows.append(row)
        print(table(["run", "scheduler idle", "of it its own",
                     "scheduler, backup application running", "of it its own", "cron",
                     "of it its own", f"idle / cron (at most {MEMORY_GOAL})",
                     f"running / cron (at most {MEMORY_GOAL})"], rows))
        print("\n\"Its own\": anonymous memory (heap, stacks, data); the rest are pages of the "
              "program and its libraries mapped from disk. While the backup application runs, "
              "the scheduler keeps what its rebuilds read of each job file.")

    others = [[name, "failed" if value is None else duration(seconds(value))]
              for name, value in times.items() if name not in used]
    if others:
        print("\n#### Other benchmarks\n")
        print(table(["benchmark", "time"], others))


if __name__ == "__main__":
    main()
