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
    plain, image = medians.get("ReadStampAndImage/4MiB"), medians.get("ReadStampAndImage/4MiB_pe")
    summed = medians.get("ReadStampAndImage/4MiB_pe_checksum")
    if plain and image and summed:
        lines.append(f"- The stamp with the PE facts (show): a PE image's headers add "
                     f"{duration(image - plain)}; a CheckSum set, which is checked over the whole "
                     f"4 MiB file, {duration(summed - image)}.")
    lines.append("- Debian's libbenchmark is built without NDEBUG, hence its DEBUG warning; the timed "
                 "loop is inline in the benchmark, built -O3, so the figures are not affected.")
    return lines


# Whole processes -----------------------------------------------------------------------------

STAGE_LINES = (WORK / "stages.txt").read_text().splitlines() if (WORK / "stages.txt").exists() else []
STAGES = [line.split("\t")[0] for line in STAGE_LINES]
STAGE_COMMITS = {line.split("\t")[0]: line.split("\t", 1)[-1] for line in STAGE_LINES}


def timer_results(name):
    path = WORK / f"{name}.json"
    return json.loads(path.read_text())["results"] if path.exists() else None


def per_round_ratio(result, floor):
    """The median of the ratios of one round's times: the load of the machine falls on both."""
    return statistics.median(own / base for own, base in zip(result["times"], floor["times"]))


def processes(name, title):
    """The comparison's table; the floor is its last command."""
    results = timer_results(name)
    if results is None:
        return []
    floor = results[-1]
    lines = [f"**{title}** ({len(floor['times'])} runs each; floor: {floor['command']})", "",
             "| command | median | mean ± σ | to the floor, per round | ratio of medians |",
             "|---|---|---|---|---|"]
    for result in results:
        lines.append(
            f"| {result['command']} | {duration(result['median'])} | "
            f"{duration(result['mean'])} ± {duration(result['stddev'])} | "
            f"{per_round_ratio(result, floor):.2f} | {result['median'] / floor['median']:.2f} |"
        )
    retried = [f"{result['retried']} run{'s' if result['retried'] > 1 else ''} of "
               f"{result['command']}" for result in results if result.get("retried", 0) > 0]
    if retried:
        lines += ["", f"- Failed to start and run again: {', '.join(retried)}."]
    return lines + [""]


def ratio_to_floor(name, command):
    results = timer_results(name) or []
    by_name = {result["command"]: result for result in results}
    if command not in by_name or not results:
        return None
    return per_round_ratio(by_name[command], results[-1])


def peak_memory(program):
    path = WORK / f"peak-{program}.txt"
    figures = [int(line) for line in path.read_text().split()] if path.exists() else []
    return statistics.median(figures) / 1024 if figures else None


def daemons_left(program):
    path = WORK / f"dbus-left-{program}.txt"
    return int(path.read_text().split()[0]) if path.exists() else None


WINDOW_SETTINGS = (("offscreen-no-bus", "offscreen, no session bus"),
                   ("offscreen-bus", "offscreen, a session bus"),
                   ("x-no-bus", "on X (Xvfb), no session bus"),
                   ("x-bus", "on X (Xvfb), a session bus"))

BATCH_FILES = 100000


def batch_peak(name):
    """Median peak resident memory in MiB of the batch runs, or None."""
    path = WORK / f"batch-peak-{name}.txt"
    figures = [int(line) for line in path.read_text().split()] if path.exists() else []
    return statistics.median(figures) / 1024 if figures else None


def batch():
    """The batch of files: time per file against the C programs, and peak memory."""
    results = timer_results("batch-show")
    if results is None:
        return ["Not measured: talmoor-stamp was not built."]
    lines = processes("batch-show", f"`talmoor-stamp show` of {BATCH_FILES:,} files in one run")
    lines += ["| command | per file |", "|---|---|"]
    lines += [f"| {result['command']} | {duration(result['median'] / BATCH_FILES)} |"
              for result in results]
    floor = batch_peak("floor")
    if floor is not None:
        lines += ["", f"| program | peak resident memory, {BATCH_FILES:,} files (median of 5) | "
                  "to the C program |", "|---|---|---|"]
        programs = [("show", "talmoor-stamp show")]
        programs += [(f"show-at-{stage}", f"talmoor-stamp show at {stage}") for stage in STAGES]
        programs += [("floor", "C program making the same system calls")]
        for name, title in programs:
            if (peak := batch_peak(name)) is not None:
                lines.append(f"| {title} | {peak:.1f} MiB | {peak / floor:.2f} |")
    return lines + [""]


def list_peak(name):
    """Median peak resident memory in MiB of the runs over a list, or None."""
    path = WORK / f"list-peak-{name}.txt"
    figures = [int(line) for line in path.read_text().split()] if path.exists() else []
    return statistics.median(figures) / 1024 if figures else None


def checksums():
    lines = []
    for size in CHECKSUM_SIZES:
        lines += processes(f"checksum-{size}",
                           f"Telling whether the CheckSum of a {size} PE image matches (warm)")
    return lines or ["Not measured: talmoor-stamp was not built."]


def lists():
    lines = []
    for count in LIST_COUNTS:
        for command in ("show", "set"):
            name = f"list-{command}-{count}"
            if (results := timer_results(name)) is None:
                continue
            lines += processes(name, f"`talmoor-stamp {command}` of {count:,} names from a list")
            lines += ["| command | per file |", "|---|---|"]
            lines += [f"| {result['command']} | {duration(result['median'] / count)} |"
                      for result in results] + [""]
        peaks = [(f"`talmoor-stamp {command} --files0-from`", list_peak(f"{command}-{count}"),
                  list_peak(f"{command}-floor-{count}"))
                 for command in ("show", "set")]
        peaks = [(title, own, floor) for title, own, floor in peaks if own is not None and floor]
        if peaks:
            lines += [f"| program | peak resident memory, {count:,} names (median of 3) | "
                      "the C program's | to the C program |", "|---|---|---|---|"]
            lines += [f"| {title} | {own:.1f} MiB | {floor:.1f} MiB | {own / floor:.2f} |"
                      for title, own, floor in peaks] + [""]
    if not (WORK / "list-set-1000000.json").exists() and lines:
        lines += ["- `set` of 1,000,000 names flushes a million files, minutes a run: measured "
                  "only with TALMOOR_BENCH_LONG=1.", ""]
    return lines or ["Not measured: talmoor-stamp was not built.", ""]


# The figures each change is judged by: (raw figures, program, floor, target ratio).
FIGURES = [("show-4MiB", "talmoor-stamp show", "C program that does nothing", 1.1),
           ("set-4MiB", "talmoor-stamp set", "C program that writes and fsyncs the two fields", 1.1),
           ("batch-show", "talmoor-stamp show", "C program making the same system calls", 1.2),
           ("show-wine-4MiB", "talmoor-stamp.exe show", "MinGW program that does nothing", 1.2)]
CHECKSUM_SIZES = ("4MiB", "256MiB", "2GiB")
FIGURES += [(f"checksum-{size}", "talmoor-stamp show", "cat FILE > /dev/null", 1.1)
            for size in CHECKSUM_SIZES]
LIST_COUNTS = (100000, 1000000)
FIGURES += [(f"list-show-{count}", "talmoor-stamp show --files0-from",
             "C program making the same system calls", 1.2) for count in LIST_COUNTS]
FIGURES += [(f"list-set-{count}", "talmoor-stamp set --files0-from",
             "C program that writes and fsyncs the two fields", 1.2) for count in LIST_COUNTS]
FIGURES += [(f"window-{setting}", "talmoor-version-config", "Qt window with one line of text", 1.15)
            for setting, _ in WINDOW_SETTINGS]
FIGURE_TITLES = {"show-4MiB": "`show`, 4 MiB client", "set-4MiB": "`set`, 4 MiB client",
                 "batch-show": f"`show` of {BATCH_FILES:,} files in one run",
                 "show-wine-4MiB": "`talmoor-stamp.exe show` under Wine, 4 MiB client"}
FIGURE_TITLES.update({f"window-{setting}": f"window to first paint, {title}"
                      for setting, title in WINDOW_SETTINGS})
FIGURE_TITLES.update({f"checksum-{size}": f"`show` of a PE image with a CheckSum, {size}"
                      for size in CHECKSUM_SIZES})
FIGURE_TITLES.update({f"list-{command}-{count}": f"`{command}` of {count:,} names from a list"
                      for command in ("show", "set") for count in LIST_COUNTS})


def cell(value, form="{:.2f}"):
    return "–" if value is None else form.format(value)


def changes():
    """Each figure as a ratio to its floor, at each stage and now, side by side from one run."""
    columns = STAGES + ["now"]
    lines = ["Each figure is the median, over the rounds of one run of the timer, of the program's "
             "time divided by its floor's time in the same round. The stages are the programs "
             "built from earlier commits and measured in the same runs as today's.", "",
             "| figure | floor | " + " | ".join(columns) + " | aim |",
             "|---|---|" + "---|" * len(columns) + "---|"]
    for name, program, floor, aim in FIGURES:
        if timer_results(name) is None:
            continue
        ratios = [ratio_to_floor(name, f"{program} at {stage}") for stage in STAGES]
        ratios.append(ratio_to_floor(name, program))
        lines.append(f"| {FIGURE_TITLES[name]} | {floor} | "
                     + " | ".join(cell(ratio) for ratio in ratios) + f" | ≤ {aim} |")
    batch_floor = batch_peak("floor")
    if batch_floor is not None:
        peaks = [batch_peak(f"show-at-{stage}") for stage in STAGES] + [batch_peak("show")]
        lines.append(f"| peak resident memory of `show`, {BATCH_FILES:,} files | C program making "
                     f"the same system calls ({batch_floor:.1f} MiB) | "
                     + " | ".join(cell(peak / batch_floor if peak else None) for peak in peaks)
                     + " | ≤ 1.2 |")
    for command in ("show", "set"):
        for count in LIST_COUNTS:
            own, floor = list_peak(f"{command}-{count}"), list_peak(f"{command}-floor-{count}")
            if own is not None and floor:
                cells = ["–"] * len(STAGES) + [f"{own / floor:.2f}"]
                lines.append(f"| peak resident memory of `{command}`, {count:,} names from a list | "
                             f"C program reading the same list ({floor:.1f} MiB) | "
                             + " | ".join(cells) + " | flat |")
    text = peak_memory("text")
    if text is not None:
        peaks = [peak_memory(f"window-at-{stage}") for stage in STAGES] + [peak_memory("window")]
        lines.append("| peak resident memory until shown, offscreen | Qt window with one line of "
                     f"text ({text:.1f} MiB) | "
                     + " | ".join(cell(peak / text if peak else None) for peak in peaks) + " | |")
    if daemons_left("window") is not None:
        left = [daemons_left(f"window-at-{stage}") for stage in STAGES] + [daemons_left("window")]
        lines.append("| dbus-daemons left running after one start, on X without a session bus | "
                     f"Qt window with one line of text: {cell(daemons_left('text'), '{}')} | "
                     + " | ".join(cell(count, "{}") for count in left) + " | 0 |")
    lines.append("")
    lines += [f"- {stage}: the programs at {STAGE_COMMITS[stage]}" for stage in STAGES]
    lines.append("- now: the programs of the tree that ran the benchmark")
    return lines + [""]


def window():
    lines = []
    for setting, title in WINDOW_SETTINGS:
        lines += processes(f"window-{setting}", f"Start until shown and painted, {title}")
    text = peak_memory("text")
    if text is None:
        return lines or ["Not measured: the window was not built, or it did not show by itself."]
    lines += ["| program | peak resident memory until shown, offscreen (median of 15) | "
              "to the one-line window |", "|---|---|---|"]
    programs = [("window", "talmoor-version-config")]
    programs += [(f"window-at-{stage}", f"talmoor-version-config at {stage}") for stage in STAGES]
    programs += [("empty", "empty Qt window"), ("text", "Qt window with one line of text")]
    for name, title in programs:
        if (peak := peak_memory(name)) is not None:
            lines.append(f"| {title} | {peak:.1f} MiB | {peak / text:.2f} |")
    if (WORK / "strace-window.txt").exists():
        floor = libraries("text")
        lines += ["", "| program | shared libraries loaded until shown | beyond those of the one-line window |",
                  "|---|---|---|"]
        for name, title in (("window", "talmoor-version-config"), ("empty", "empty Qt window")):
            own = libraries(name)
            extra = [Path(library).name for library in own if library not in floor]
            lines.append(f"| {title} | {len(own)} | {', '.join(extra) or 'none'} |")
        lines.append(f"| Qt window with one line of text | {len(floor)} | |")
    return lines


# Keys in the file-name field ------------------------------------------------------------------


def keys():
    path = WORK / "keys.json"
    if not path.exists():
        return ["Not measured: the window was not built."]
    figures = json.loads(path.read_text())
    typed = figures["per_keystroke"]
    ratios = [own / base for own, base in zip(typed["window"], typed["floor"])]
    ms = lambda value: f"{value:.2f} ms"
    lines = [
        f"**Each key to its box painted** ({len(ratios)} keys each, taking turns key by key; "
        "floor: a plain line edit whose every change opens a message box)", "",
        "| | median | to the floor, per key | aim |", "|---|---|---|---|",
        f"| talmoor-version-config | {ms(statistics.median(typed['window']))} | "
        f"{statistics.median(ratios):.2f} | ≤ 1.2 |",
        f"| line edit opening a box | {ms(statistics.median(typed['floor']))} | | |", "",
        "**The first key in a big folder**: the folder's path typed up to its trailing `/` and "
        "its box answered, then one letter that every entry begins with (median of "
        f"{len(figures['first_key']) // 2} fresh windows each; the longest stall is the longest "
        "the event loop went without a turn, from the key until the list offered every entry "
        "and 100 ms after; aim ≤ 16 ms)", "",
        "| entries | key to its box painted | key to the list offering them all | longest stall "
        "(median) | longest stall (worst) |", "|---|---|---|---|---|"]
    for entries in sorted({run["entries"] for run in figures["first_key"]}):
        runs = [run for run in figures["first_key"] if run["entries"] == entries]
        stalls = [run["longest_stall"] for run in runs]
        lines.append(
            f"| {entries:,} | {ms(statistics.median(run['key_to_box'] for run in runs))} | "
            f"{ms(statistics.median(run['key_to_list'] for run in runs))} | "
            f"{ms(statistics.median(stalls))} | {ms(max(stalls))} |")
    runs = figures.get("non_matching_key", [])
    if runs:
        stalls = [run["longest_stall"] for run in runs]
        lines += ["", "**A key that matches none of the entries listed** (the list offering every "
                  f"entry, then one more letter; median of {len(runs)} fresh windows; the longest "
                  "stall from the key until 3 s after)", "",
                  "| entries | key to its box painted | longest stall (median) | longest stall "
                  "(worst) |", "|---|---|---|---|",
                  f"| {runs[0]['entries']:,} | "
                  f"{ms(statistics.median(run['key_to_box'] for run in runs))} | "
                  f"{ms(statistics.median(stalls))} | {ms(max(stalls))} |"]
    dialog = figures.get("file_dialog")
    if dialog and dialog.get("open") and dialog.get("browse"):
        lines += ["", "**The file dialog** (the program's own, from the field: opened on a folder of "
                  "10,000 entries, then moved into one of 100,000 as a double click would; the "
                  "longest stall from each step until the dialog listed every entry and 100 ms "
                  "after; aim ≤ 100 ms, memory after it closed within 10 % of before)", "",
                  "| step | until every entry listed | longest stall |", "|---|---|---|"]
        for step, title in (("open", "opened on 10,000"), ("browse", "moved into 100,000")):
            lines.append(f"| {title} | {ms(dialog[step]['listed'])} | "
                         f"{ms(dialog[step]['longest_stall'])} |")
        before, after = dialog["memory_before"], dialog["memory_after"]
        lines += ["", f"Resident memory: {before:.0f} MiB before the dialog opened, {after:.0f} "
                  f"MiB once it had closed ({after / before:.2f} times)."]
    return lines + [""]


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
    lines = ["| system call | talmoor-stamp show FILE | C program that does nothing |", "|---|---|---|"]
    for call in sorted(set(show) | set(noop), key=lambda c: (-show.get(c, 0), c)):
        lines.append(f"| {call} | {show.get(call, 0)} | {noop.get(call, 0)} |")
    lines.append(f"| **total** | **{sum(show.values())}** | **{sum(noop.values())}** |")
    lines += ["", "Shared libraries loaded:", ""]
    lines.append(f"- talmoor-stamp: {', '.join(libraries('show')) or 'none'}")
    lines.append(f"- C program that does nothing: {', '.join(libraries('noop')) or 'none'}")
    for name, title in (("show", "talmoor-stamp show FILE"), ("set", "talmoor-stamp set 12.34.5 FILE")):
        lines += ["", f"Every call of `{title}` that touches the file (strace -f -y), "
                  f"{bytes_moved(name)} in all:", "", "```"]
        lines += touching_client(name) + ["```"]
    return lines


def medians_of(name):
    results = timer_results(name) or []
    return {result["command"]: result["median"] for result in results}


def findings():
    show, set_ = medians_of("show-4MiB"), medians_of("set-4MiB")
    shown = medians_of("window-offscreen-no-bus")
    lines = []
    if show:
        own, od = show["talmoor-stamp show"], show["od, twice"]
        shared = show["talmoor-stamp show, shared C++ runtime"]
        floor = show["C program that does nothing"]
        lines += [
            f"- `talmoor-stamp show` takes {duration(own)}, {own / od:.2f} times the two `od` "
            f"runs ({duration(od)}); a C program that does nothing takes {duration(floor)}.",
            f"- Linked the usual way, loading the shared C++ runtime, the same program takes "
            f"{duration(shared)}: the static link saves {duration(shared - own)} of every run.",
        ]
    batch_times = medians_of("batch-show")
    if batch_times:
        own = batch_times["talmoor-stamp show"] / BATCH_FILES
        same = batch_times["C program making the same system calls"] / BATCH_FILES
        locked = batch_times["C program, the same calls and a reader's lock"] / BATCH_FILES
        lines.append(
            f"- In a batch of {BATCH_FILES:,} files `talmoor-stamp show` takes {duration(own)} a file, "
            f"{own / same:.2f} times a C program making the same system calls ({duration(same)}); "
            f"a reader's lock on every file, which show takes only for a stamp that does not add "
            f"up, would cost {duration(locked - same)} more a file.")
        own_peak, floor_peak = batch_peak("show"), batch_peak("floor")
        if own_peak and floor_peak:
            lines.append(f"- Its peak resident memory there is {own_peak:.1f} MiB, {own_peak / floor_peak:.2f} "
                         f"times the C program's {floor_peak:.1f} MiB: the argument list is held once.")
    if set_:
        own = set_["talmoor-stamp set"]
        lines.append(
            f"- `talmoor-stamp set` takes {duration(own)}, against "
            f"{duration(set_['C program that writes and fsyncs the two fields'])} for a C program "
            f"that only writes and flushes the two fields, {duration(set_['dd conv=notrunc, twice'])} "
            f"for two `dd` runs that do not flush and {duration(set_['dd conv=notrunc,fsync, twice'])} "
            "for two that do.")
    if shown:
        product, empty = shown["talmoor-version-config"], shown["empty Qt window"]
        text = shown["Qt window with one line of text"]
        lines.append(f"- Offscreen without a session bus the window is shown {duration(product)} after "
                     f"start, {duration(product - text)} after a Qt window with one line of text; "
                     f"{duration(text - empty)} of what lies above an empty window is what any window "
                     "pays to show text (the font system starts).")
        by_name = shown.get("empty Qt window, icon added by file name")
        on_demand = shown.get("empty Qt window, icon decoded on demand")
        if by_name and on_demand:
            lines.append(f"- The icon costs an empty window {duration(by_name - empty)} added by file "
                         f"name, {duration(shown['empty Qt window, icon read as PNG'] - empty)} read "
                         f"as PNG, and {duration(on_demand - empty)} offered by size and decoded on "
                         "demand (offscreen asks for no size).")
    if (WORK / "keys.json").exists():
        keys_run = json.loads((WORK / "keys.json").read_text())
        typed = keys_run["per_keystroke"]
        ratio = statistics.median(own / base for own, base in zip(typed["window"], typed["floor"]))
        worst = max(run["longest_stall"] for run in keys_run["first_key"])
        biggest = max(run["entries"] for run in keys_run["first_key"])
        lines.append(f"- A key in the file-name field has its box painted "
                     f"{statistics.median(typed['window']):.2f} ms after it, {ratio:.2f} times a "
                     "plain line edit that opens a box; up to folders of "
                     f"{biggest:,} entries the event loop never went longer than {worst:.1f} ms "
                     "without a turn while the suggestion list filled.")
    if daemons_left("text") and daemons_left("window") == 0:
        lines.append("- On X without a session bus a plain Qt window has dbus-launch start a bus for "
                     "the display and leaves its dbus-daemon running; talmoor-version-config asks "
                     "for no bus there, and in the timings the floors are given the same setting "
                     "(--no-bus-launch), so that like is compared with like.")
    return lines or ["- Only the core was measured."]


def main():
    sections = [
        ["# Benchmark results", "",
         "Written by `bench/run` (a Release build); run it again to refresh. Times are wall-clock "
         "medians. Client files lie on the same disk as the build tree.", ""],
        ["## Machine", ""] + machine() + [""],
        ["## The core (Google Benchmark, median of 5 repetitions)", ""] + core() + [""],
        ["## Against the floors, before and after each change", ""] + changes(),
        ["## Whole processes (bench_process_timer: no shell, the commands take turns run by run)",
         ""]
        + processes("show-4MiB", "Reading the stamp of a 4 MiB client")
        + processes("show-8GiB", "Reading the stamp of a sparse 8 GiB client")
        + processes("set-4MiB", "Writing the stamp of a 4 MiB client")
        + processes("show-pe-4MiB", "Reading the stamp of a 4 MiB PE image, and its CheckSum")
        + processes("set-pe-4MiB", "Writing the stamp of a 4 MiB PE image, and its CheckSum")
        + processes("show-wine-4MiB", "talmoor-stamp.exe under Wine, reading a 4 MiB client"),
        [f"## A batch of {BATCH_FILES:,} files (one show, against C programs given the same list)",
         ""] + batch(),
        ["## The CheckSum read through (against a C loop and cat)", ""] + checksums(),
        ["## Names from a list (--files0-from, against C programs reading the same list)", ""]
        + lists(),
        ["## The window", ""] + window() + [""],
        ["## Keys in the file-name field (bench_window_keys, offscreen, one process)", ""]
        + keys(),
        ["## System calls", ""] + syscalls() + [""],
        ["## In short", ""] + findings() + [""],
    ]
    print("\n".join(line for section in sections for line in section))


main()
