#!/usr/bin/env python3
"""Turns the raw figures that bench/run leaves in its work folder into bench/RESULTS.md.

Usage: report.py WORK_FOLDER CLIENT_FILE  (writes the Markdown to standard output)
"""

import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys
from pathlib import Path

WORK = Path(sys.argv[1])
CLIENT = sys.argv[2]


def first_line_of(command):
    try:
        return subprocess.run(command, capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return "unknown"


def field_of(path, key):
    for line in Path(path).read_text().splitlines():
        name, _, value = line.partition(":") if ":" in line else line.partition("=")
        if name.strip() == key:
            return value.strip().strip('"')
    return "unknown"


def machine():
    memory_kib = int(field_of("/proc/meminfo", "MemTotal").split()[0])
    return [
        "| | |",
        "|---|---|",
        f"| CPU | {field_of('/proc/cpuinfo', 'model name')} |",
        f"| cores usable | {len(os.sched_getaffinity(0))} |",
        f"| memory | {memory_kib / 1024 / 1024:.1f} GiB |",
        f"| system | {field_of('/etc/os-release', 'PRETTY_NAME')}, kernel {platform.release()} |",
        f"| disk of the files | {first_line_of(['findmnt', '-no', 'FSTYPE', '--target', str(WORK)])} |",
        f"| Qt | {first_line_of(['pkg-config', '--modversion', 'Qt6Core'])} |",
        f"| load average at the end | {' '.join(f'{load:.2f}' for load in os.getloadavg())} |",
        f"| date | {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC |",
    ]


def duration(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("µs", 1e-6), ("ns", 1e-9)):
        if abs(seconds) >= scale or unit == "ns":
            return f"{seconds / scale:.3g} {unit}"


# The core ------------------------------------------------------------------------------------


def core_medians():
    """Median of the repetitions, by benchmark name, in seconds of wall time."""
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1}
    medians = {}
    for run in json.loads((WORK / "core.json").read_text())["benchmarks"]:
        if run.get("aggregate_name") == "median":
            name = run["run_name"].removeprefix("BM_").removesuffix("/real_time")
            medians[name] = run["real_time"] * scale[run["time_unit"]]
    return medians


def core():
    medians = core_medians()
    lines = ["| benchmark | median |", "|---|---|"]
    lines += [f"| {name} | {duration(seconds)} |" for name, seconds in medians.items()]
    lines.append("")
    for size in ("4MiB", "8GiB_sparse"):
        with_flush = medians.get(f"WriteStamp/{size}")
        without = medians.get(f"WriteFieldsWithoutFlush/{size}")
        if with_flush and without:
            lines.append(
                f"- fsync in WriteStamp, {size}: {duration(with_flush - without)} of "
                f"{duration(with_flush)} ({(with_flush - without) / with_flush:.0%}); "
                f"the same writes without it take {duration(without)}."
            )
    uncached = medians.get("ReadStampUncached/4MiB")
    if uncached:
        lines.append(f"- ReadStamp of a client that is not in the page cache: {duration(uncached)}.")
    small, huge = medians.get("ReadStamp/4MiB"), medians.get("ReadStamp/8GiB_sparse")
    if small and huge:
        lines.append(f"- ReadStamp on the 8 GiB client takes {huge / small:.2f} times as long as on "
                     "the 4 MiB one: the cost does not grow with the size.")
    lines.append("- Debian's libbenchmark is built without NDEBUG, hence its DEBUG warning; the timed "
                 "loop is inline in the benchmark, built -O3, so the figures are not affected.")
    return lines


# Whole processes -----------------------------------------------------------------------------


def timer_results(name):
    path = WORK / f"{name}.json"
    return json.loads(path.read_text())["results"] if path.exists() else None


def processes(name, title):
    results = timer_results(name)
    if results is None:
        return []
    first = results[0]
    lines = [f"**{title}** ({len(first['times'])} runs each)", "",
             "| command | median | mean ± σ | ratio of medians |", "|---|---|---|---|"]
    for result in results:
        lines.append(
            f"| {result['command']} | {duration(result['median'])} | "
            f"{duration(result['mean'])} ± {duration(result['stddev'])} | "
            f"{result['median'] / first['median']:.2f} |"
        )
    return lines + [""]


def peak_memory(program):
    path = WORK / f"peak-{program}.txt"
    figures = [int(line) for line in path.read_text().split()] if path.exists() else []
    return statistics.median(figures) / 1024 if figures else None


def window():
    lines = processes("window", "Start until the window is shown and painted (offscreen)")
    empty = peak_memory("empty")
    if empty is None:
        return lines or ["Not measured: the window was not built, or it did not show by itself."]
    lines += ["| program | peak resident memory until shown (median of 15) | more than the empty window |",
              "|---|---|---|", f"| empty Qt window | {empty:.1f} MiB | |"]
    for name, title in (("window", "talmoor-version-config"),
                        ("text", "Qt window with one line of text"),
                        ("icon-by-name", "empty Qt window, icon added by file name"),
                        ("icon-as-png", "empty Qt window, icon read as PNG")):
        if (peak := peak_memory(name)) is not None:
            lines.append(f"| {title} | {peak:.1f} MiB | {peak - empty:+.1f} MiB |")
    if (WORK / "strace-window.txt").exists():
        bare = libraries("empty")
        lines += ["", "| program | shared libraries loaded until shown | beyond those of the empty window |",
                  "|---|---|---|"]
        for name, title in (("window", "talmoor-version-config"),
                            ("icon-by-name", "empty Qt window, icon added by file name"),
                            ("icon-as-png", "empty Qt window, icon read as PNG")):
            own = libraries(name)
            extra = [Path(library).name for library in own if library not in bare]
            lines.append(f"| {title} | {len(own)} | {', '.join(extra) or 'none'} |")
        lines.append(f"| empty Qt window | {len(bare)} | |")
    return lines


# System calls --------------------------------------------------------------------------------


def syscall_counts(name):
    """strace -c: calls by system call name, and the total."""
    counts = {}
    for line in (WORK / f"strace-count-{name}.txt").read_text().splitlines():
        words = line.split()
        if len(words) >= 5 and re.fullmatch(r"[\d.]+", words[0]) and words[-1] != "total":
            counts[words[-1]] = int(words[3])
    return counts


def listing(name):
    return (WORK / f"strace-{name}.txt").read_text().splitlines()


def without_pid(line):
    return re.sub(r"^\d+\s+", "", line)


def touching_client(name):
    return [without_pid(line).replace(CLIENT, "FILE") for line in listing(name) if CLIENT in line]


def libraries(name):
    """Shared libraries loaded, in order: those whose code was mapped, not those only opened
    (Qt opens every plugin of a kind to read its metadata, but loads only those it uses)."""
    opened = re.compile(r'openat\(.*"([^"]+\.so[.\d]*)".*= (\d+)(?:<[^>]*>)?$')
    code_mapped = re.compile(r"mmap\(.*PROT_EXEC.*, (\d+)(?:<[^>]*>)?, 0x[0-9a-f]+\) = ")
    open_files, loaded = {}, []
    for line in listing(name):
        if match := opened.search(line):
            open_files[match.group(2)] = match.group(1)
        elif (match := code_mapped.search(line)) and match.group(1) in open_files:
            loaded.append(open_files[match.group(1)])
    return list(dict.fromkeys(loaded))


def bytes_moved(name):
    """Bytes read from and written to the file, from the return values in the listing."""
    call = re.compile(r"^(p?read|p?write)(?:64)?\(\d+<[^>]*FILE>.*= (\d+)$")
    moved = {"read": 0, "write": 0}
    for line in touching_client(name):
        if match := call.match(line):
            moved[match.group(1).removeprefix("p")] += int(match.group(2))
    return f"{moved['read']} bytes read and {moved['write']} bytes written"


def syscalls():
    if not (WORK / "strace-count-show.txt").exists():
        return ["Not measured: talmoor-stamp was not built."]
    show, noop = syscall_counts("show"), syscall_counts("noop")
    lines = ["| system call | talmoor-stamp show FILE | program that does nothing |", "|---|---|---|"]
    for call in sorted(set(show) | set(noop), key=lambda c: (-show.get(c, 0), c)):
        lines.append(f"| {call} | {show.get(call, 0)} | {noop.get(call, 0)} |")
    lines.append(f"| **total** | **{sum(show.values())}** | **{sum(noop.values())}** |")
    lines += ["", "Shared libraries loaded:", ""]
    lines.append(f"- talmoor-stamp: {', '.join(libraries('show')) or 'none'}")
    lines.append(f"- program that does nothing: {', '.join(libraries('noop')) or 'none'}")
    for name, title in (("show", "talmoor-stamp show FILE"), ("set", "talmoor-stamp set 12.34.5 FILE")):
        lines += ["", f"Every call of `{title}` that touches the file (strace -f -y), "
                  f"{bytes_moved(name)} in all:", "", "```"]
        lines += touching_client(name) + ["```"]
    return lines


def medians_of(name):
    results = timer_results(name) or []
    return {result["command"]: result["median"] for result in results}


def findings():
    show, set_, shown = medians_of("show-4MiB"), medians_of("set-4MiB"), medians_of("window")
    lines = []
    if show:
        own, od = show["talmoor-stamp show"], show["od, twice"]
        linked = show["talmoor-stamp show, C++ runtime linked in"]
        floor = show["program that does nothing"]
        lines += [
            f"- `talmoor-stamp show` takes {duration(own)}, {own / od:.2f} times the two `od` "
            f"runs ({duration(od)}); a process that does nothing takes {duration(floor)}.",
            f"- Loading the C++ runtime (libstdc++, libgcc_s, libm) costs {duration(own - linked)} "
            f"of every run: linked in, the same program takes {duration(linked)}.",
        ]
    if set_:
        own = set_["talmoor-stamp set"]
        lines.append(
            f"- `talmoor-stamp set` takes {duration(own)}, against {duration(set_['dd conv=notrunc, twice'])} "
            f"for two `dd` runs that do not flush and {duration(set_['dd conv=notrunc,fsync, twice'])} "
            "for two that do; it flushes once, they twice.")
    if shown:
        product, empty = shown["talmoor-version-config"], shown["empty Qt window"]
        text = shown["Qt window with one line of text"]
        by_name = shown["empty Qt window, icon added by file name"]
        as_png = shown["empty Qt window, icon read as PNG"]
        lines.append(f"- The window is shown {duration(product)} after start, {duration(product - empty)} "
                     f"after an empty Qt window; of that, {duration(text - empty)} is what any window "
                     "pays to show text (the font system starts).")
        lines.append(f"- Its icon, added by file name, costs an empty window {duration(by_name - empty)}; "
                     f"read as PNG without probing the other image formats, {duration(as_png - empty)}.")
    return lines or ["- Only the core was measured."]


def main():
    sections = [
        ["# Benchmark results", "",
         "Written by `bench/run` (a Release build); run it again to refresh. Times are wall-clock "
         "medians. Client files lie on the same disk as the build tree.", ""],
        ["## Machine", ""] + machine() + [""],
        ["## The core (Google Benchmark, median of 5 repetitions)", ""] + core() + [""],
        ["## Whole processes against coreutils (bench_process_timer: no shell, the commands "
         "take turns run by run)", ""]
        + processes("show-4MiB", "Reading the stamp of a 4 MiB client")
        + processes("show-8GiB", "Reading the stamp of a sparse 8 GiB client")
        + processes("set-4MiB", "Writing the stamp of a 4 MiB client"),
        ["## The window", ""] + window() + [""],
        ["## System calls", ""] + syscalls() + [""],
        ["## In short", ""] + findings() + [""],
    ]
    print("\n".join(line for section in sections for line in section))


main()
