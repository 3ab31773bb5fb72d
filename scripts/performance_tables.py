#!/usr/bin/env python3
"""make bench's results: collected into one JSON file, the tables of
docs/performance.md made from that file, and the targets of
bench/targets.json judged on it.

  performance_tables.py collect OUT_DIR RESULTS.json
  performance_tables.py tables RESULTS.json DOC.md
  performance_tables.py check RESULTS.json
  performance_tables.py limits MEASURE ROW...

collect reads what the benchmark programs wrote into OUT_DIR, run by run
(N = 1, 2, ...): kestrvol-bench --medians (medians.N.txt: "ROW PEER NS",
ROW ending in "/full" for the whole date range), kestrvol-time natively and
under Wine side by side, twice with the cores swapped
(native-time.N.P.txt, windows-time.N.P.txt: "row ROW NS"),
bench/batch_throughput.sh (batch.N.txt: "INPUT NATIVE WINDOWS"), and once
bench/count_instructions.sh (instructions.txt: "ROW MODULE HOST"),
bench/count_dll_instructions.sh (dll-instructions.txt: "ROW DLL SO ...")
and bench/batch_instructions.sh (batch-instructions.txt: "INPUT
INSTRUCTIONS").
It writes

  {"runs": N,
   "rows": [{"format", "width", "decimals", "seconds", "values",
             "kestrvol_ns", "strftime_ns", "fmt_ns", "icu_ns", "floor_ns",
             "phys_floor_ns", "dll_ns", "native_loop_ns", "dll_ratio",
             "module_instructions", "host_instructions", "dll_instructions",
             "so_counted_instructions", "ratios", "spread"}, ...],
   "batch": [{"input", "native_ns_per_line", "windows_ns_per_line",
              "windows_native", "native_instructions_per_line", "spread"}, ...],
   "targets": [{"name", "what", "measure", "op", "limit", "met", "misses",
                "unsteady"}, ...],
   "machine": {...}}

one row object per row of the benchmark table and set of values ("values":
"1900-2100" or "full"), in the table's order. Times are the median of the
runs' medians; "ratios" holds each ratio as the median of the runs' own
ratios (each within one run) and "spread" its smallest and largest over
the runs. "dll_ratio" is, per run, the geometric mean of the DLL / .so
ratios of the two side-by-side runs with the cores swapped. Batch ns per
line are slopes between two input sizes. A value not measured is null.

tables replaces each generated block of the document, the lines between
"<!-- generated: NAME -->" and "<!-- end generated -->", with the table
NAME made from the results; the rest of the document is left as it is.
check prints one line: every target met, or the list of misses. limits
prints "ROW NAME OP LIMIT" for every ROW and every target of MEASURE that
takes it (bench/count_instructions.sh reads its targets so). Standard
library only.
"""
import glob
import json
import math
import os
import platform
import re
import statistics
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TARGETS = os.path.join(ROOT, "bench", "targets.json")


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.split() for line in f if line.strip()]


def parse_row(name):
    """HUNDFDD/w11 -> (HUNDFDD, 11, None, "1900-2100");
    HUNDFDT/w30/d2/full -> (HUNDFDT, 30, 2, "full")."""
    parts = name.split("/")
    values = "1900-2100"
    if parts[-1] == "full":
        values = "full"
        parts = parts[:-1]
    fmt = parts[0]
    width = int(parts[1][1:])
    decimals = int(parts[2][1:]) if len(parts) > 2 else None
    return fmt, width, decimals, values


def number(text):
    return None if text in ("-", "", None) else float(text)


def load_targets():
    with open(TARGETS, encoding="utf-8") as f:
        return json.load(f)["targets"]


def takes(pattern, name):
    if pattern.endswith("*"):
        return name.startswith(pattern[:-1])
    return pattern == name


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def spread(values):
    values = [v for v in values if v is not None]
    return [min(values), max(values)] if values else None


def run_numbers(out, pattern):
    found = []
    for path in glob.glob(os.path.join(out, pattern)):
        m = re.search(r"\.(\d+)\.txt$", path)
        if m:
            found.append(int(m.group(1)))
    return sorted(found)


def timing(path):
    table = {}
    if os.path.exists(path):
        for fields in read_lines(path):
            if fields[0] == "row":
                table[fields[1]] = float(fields[2])
    return table


# The ratios of a row by measure name, from one run's times.
def row_ratios(ns):
    def r(a, b):
        return None if a is None or b is None or b <= 0 else a / b
    kv = ns.get("kestrvol")
    return {
        "strftime/kestrvol": r(ns.get("strftime"), kv),
        "fmt/kestrvol": r(ns.get("fmt"), kv),
        "icu/kestrvol": r(ns.get("icu"), kv),
        "kestrvol/floor": r(kv, ns.get("floor")),
        "kestrvol/phys_floor": r(kv, ns.get("phys_floor")),
    }


def collect(args):
    if len(args) != 2:
        sys.exit("usage: performance_tables.py collect OUT_DIR RESULTS.json")
    out, out_path = args
    runs = run_numbers(out, "medians.*.txt")
    if not runs:
        sys.exit(f"performance_tables.py collect: no medians.N.txt in {out}")

    order = []
    per_run = {}  # run -> name -> peer -> ns
    for run in runs:
        per_run[run] = {}
        for name, peer, ns in read_lines(os.path.join(out, f"medians.{run}.txt")):
            if name not in order:
                order.append(name)
            per_run[run].setdefault(name, {})[peer] = float(ns)

    # The side-by-side loop: per run, the geometric mean of the two pairs.
    dll = {}  # name -> list of (dll_ns, so_ns, ratio) per run
    for run in runs:
        pairs = []
        for pair in (1, 2):
            so = timing(os.path.join(out, f"native-time.{run}.{pair}.txt"))
            win = timing(os.path.join(out, f"windows-time.{run}.{pair}.txt"))
            pairs.append((so, win))
        names = set(pairs[0][0]) | set(pairs[0][1])
        for name in names:
            sos = [p[0].get(name) for p in pairs]
            wins = [p[1].get(name) for p in pairs]
            so_ns = math.prod(sos) ** 0.5 if None not in sos else sos[0]
            if None in wins or None in sos:
                dll.setdefault(name, []).append((None, so_ns, None))
                continue
            ratio = ((wins[0] / sos[0]) * (wins[1] / sos[1])) ** 0.5
            dll.setdefault(name, []).append((math.prod(wins) ** 0.5, so_ns, ratio))

    # The DLL's and the .so's instructions a call as the processor counts
    # them (bench/count_dll_instructions.sh: "ROW DLL SO ...").
    counted = {}
    path = os.path.join(out, "dll-instructions.txt")
    if os.path.exists(path):
        for fields in read_lines(path):
            counted[fields[0]] = (number(fields[1]), number(fields[2]))

    instructions = {}
    path = os.path.join(out, "instructions.txt")
    if os.path.exists(path):
        for name, module, host in read_lines(path):
            instructions[name] = (float(module), float(host))

    rows = []
    for name in order:
        fmt, width, decimals, values = parse_row(name)
        runs_ns = [per_run[r].get(name, {}) for r in runs]
        row = {
            "format": fmt,
            "width": width,
            "decimals": decimals if decimals is not None else 0,
            "seconds": decimals is not None,
            "values": values,
        }
        for peer in ("kestrvol", "strftime", "fmt", "icu", "floor", "phys_floor"):
            row[f"{peer}_ns"] = median([ns.get(peer) for ns in runs_ns])
        d = dll.get(name, [])
        row["dll_ns"] = median([x[0] for x in d])
        row["native_loop_ns"] = median([x[1] for x in d])
        row["dll_ratio"] = median([x[2] for x in d])
        counts = instructions.get(name, (None, None))
        row["module_instructions"] = counts[0]
        row["host_instructions"] = counts[1]
        dll_counts = counted.get(name, (None, None))
        row["dll_instructions"] = dll_counts[0]
        row["so_counted_instructions"] = dll_counts[1]
        ratios_per_run = [row_ratios(ns) for ns in runs_ns]
        row["ratios"] = {k: median([r[k] for r in ratios_per_run]) for k in ratios_per_run[0]}
        row["spread"] = {k: spread([r[k] for r in ratios_per_run]) for k in ratios_per_run[0]}
        if d:
            row["spread"]["dll/so"] = spread([x[2] for x in d])
        rows.append(row)

    batch_runs = {}
    for run in run_numbers(out, "batch.*.txt"):
        for name, native, windows in read_lines(os.path.join(out, f"batch.{run}.txt")):
            batch_runs.setdefault(name, []).append((number(native), number(windows)))
    batch_instructions = {}
    path = os.path.join(out, "batch-instructions.txt")
    if os.path.exists(path):
        for name, count in read_lines(path):
            batch_instructions[name] = float(count)
    batch = []
    for name, values in batch_runs.items():
        ratios = [w / n if n and w is not None else None for n, w in values]
        batch.append({
            "input": name,
            "native_ns_per_line": median([n for n, _ in values]),
            "windows_ns_per_line": median([w for _, w in values]),
            "windows_native": median(ratios),
            "native_instructions_per_line": batch_instructions.get(name),
            "spread": {"native_ns_per_line": spread([n for n, _ in values]),
                       "windows_ns_per_line": spread([w for _, w in values]),
                       "windows/native": spread(ratios)},
        })
    results = {"runs": len(runs), "rows": rows, "batch": batch,
               "machine": {"cpu": cpu_model(), "cores": os.cpu_count(),
                           "system": platform.platform()}}
    results["targets"] = judge(results)
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump(results, f, indent=1)
        f.write("\n")


def row_name(r):
    name = f"{r['format']}/w{r['width']}"
    if r["seconds"]:
        name += f"/d{r['decimals']}"
    return name


def row_measure(r, measure):
    if measure == "dll/so":
        return r.get("dll_ratio")
    if measure == "instructions":
        m, h = r.get("module_instructions"), r.get("host_instructions")
        return None if m is None or h is None else m + h
    if measure == "host instructions":
        return r.get("host_instructions")
    return r.get("ratios", {}).get(measure)


def batch_measure(b, measure):
    if measure == "batch instructions":
        return b.get("native_instructions_per_line")
    if measure == "batch windows/native":
        return b.get("windows_native")
    return None


# The smallest and largest of a measure over the runs, where the runs vary
# (the instruction counts do not, and have none).
def row_spread(r, measure):
    if measure == "dll/so":
        return r.get("spread", {}).get("dll/so")
    return r.get("spread", {}).get(measure)


def batch_spread(b, measure):
    if measure == "batch windows/native":
        return b.get("spread", {}).get("windows/native")
    return None


def judge(results):
    """Every target on the realistic rows (or the batch inputs): met when
    the value (the median of the runs) is on the right side of the limit;
    a value not measured is a miss. A row met by its median whose worst
    run is on the wrong side is listed in "unsteady" with that run's value:
    such a target is not called met, since a rerun may miss it."""
    judged = []
    for t in load_targets():
        op = ">=" if "at_least" in t else "<="
        limit = t.get("at_least", t.get("at_most"))

        def holds(v):
            return v is not None and (v >= limit if op == ">=" else v <= limit)

        misses = []
        unsteady = []
        checked = 0
        if "rows" in t:
            items = [(row_name(r), row_measure(r, t["measure"]), row_spread(r, t["measure"]))
                     for r in results["rows"] if r["values"] == "1900-2100"
                     and any(takes(p, row_name(r)) for p in t["rows"])]
        else:
            items = [(b["input"], batch_measure(b, t["measure"]), batch_spread(b, t["measure"]))
                     for b in results["batch"]
                     if any(takes(p, b["input"]) for p in t.get("inputs", []))]
        for name, v, span in items:
            checked += 1
            if not holds(v):
                misses.append([name, v])
            elif span:
                worst = span[0] if op == ">=" else span[1]
                if not holds(worst):
                    unsteady.append([name, v, worst])
        judged.append({"name": t["name"], "what": t["what"], "measure": t["measure"], "op": op,
                       "limit": limit, "checked": checked,
                       "met": checked > 0 and not misses and not unsteady,
                       "misses": misses, "unsteady": unsteady})
    return judged


def cpu_model():
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


# ---------------------------------------------------------------------------
# Tables
# ---------------------------------------------------------------------------
def fmt_ns(v):
    return "–" if v is None else f"{v:.1f}"


def with_spread(r, key, places=1):
    v = r.get("ratios", {}).get(key) if key != "dll/so" else r.get("dll_ratio")
    if v is None:
        return "–"
    sp = r.get("spread", {}).get(key)
    text = f"{v:.{places}f}"
    if sp:
        text += f" ({sp[0]:.{places}f}–{sp[1]:.{places}f})"
    return text


def width_text(row):
    return f"{row['width']}/{row['decimals']}" if row.get("seconds") else str(row["width"])


def table(header, align, lines):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join(align) + "|"]
    out += ["| " + " | ".join(cells) + " |" for cells in lines]
    return out


def rows_of(results, values):
    return [r for r in results["rows"] if r.get("values", "1900-2100") == values]


def times_lines(results, values):
    lines = []
    for r in rows_of(results, values):
        lines.append([
            r["format"], width_text(r), fmt_ns(r["kestrvol_ns"]), fmt_ns(r["strftime_ns"]),
            fmt_ns(r["fmt_ns"]), fmt_ns(r["icu_ns"]), fmt_ns(r["floor_ns"]),
            fmt_ns(r.get("phys_floor_ns")), with_spread(r, "strftime/kestrvol"),
            with_spread(r, "fmt/kestrvol"), with_spread(r, "icu/kestrvol"),
            with_spread(r, "kestrvol/floor", 2), with_spread(r, "kestrvol/phys_floor", 2),
        ])
    return table(["format", "width", "kestrvol", "strftime", "{fmt}", "ICU", "floor", "phys",
                  "str/kv", "fmt/kv", "ICU/kv", "kv/floor", "kv/phys"],
                 ["---", "---"] + ["---:"] * 11, lines)


def times_table(results):
    return times_lines(results, "1900-2100")


def times_full_table(results):
    return times_lines(results, "full")


def dll_table(results):
    """The DLL and the .so in the same loop, side by side, twice with the
    cores swapped; the target is judged on the geometric mean."""
    limit = next((t["limit"] for t in results.get("targets", []) if t["measure"] == "dll/so"),
                 None)
    lines = []
    for r in rows_of(results, "1900-2100"):
        ratio = r.get("dll_ratio")
        met = "–"
        if ratio is not None and limit is not None:
            worst = (row_spread(r, "dll/so") or [ratio, ratio])[1]
            met = ("met" if worst <= limit else "median only") if ratio <= limit else "missed"
        so_i, dll_i = r.get("so_counted_instructions"), r.get("dll_instructions")
        lines.append([r["format"], width_text(r), fmt_ns(r["native_loop_ns"]),
                      fmt_ns(r["dll_ns"]), with_spread(r, "dll/so", 2), met,
                      fmt_ns(so_i), fmt_ns(dll_i),
                      "–" if not so_i or dll_i is None else f"{dll_i / so_i:.2f}"])
    return table(["format", "width", ".so", "DLL", "DLL/.so (spread)",
                  f"≤ {limit}" if limit is not None else "target",
                  ".so instructions", "DLL instructions", "DLL/.so instructions"],
                 ["---", "---", "---:", "---:", "---:", "---", "---:", "---:", "---:"], lines)


def instructions_table(results):
    full = {(r["format"], r["width"], r["decimals"]): r for r in rows_of(results, "full")}
    lines = []
    for r in rows_of(results, "1900-2100"):
        m, h = r["module_instructions"], r["host_instructions"]
        total = None if m is None or h is None else m + h
        f = full.get((r["format"], r["width"], r["decimals"]), {})
        fm, fh = f.get("module_instructions"), f.get("host_instructions")
        ftotal = None if fm is None or fh is None else fm + fh
        lines.append([r["format"], width_text(r), fmt_ns(m), fmt_ns(h), fmt_ns(total),
                      fmt_ns(fm), fmt_ns(fh), fmt_ns(ftotal)])
    return table(["format", "width", "module", "host", "total", "module, full", "host, full",
                  "total, full"], ["---", "---"] + ["---:"] * 6, lines)


def batch_table(results):
    names = {"numeric-date": "numeric date (HUNDFDD 11)", "month-name": "month name (HUNDFMN 10)",
             "date-and-time": "date and time (HUNDFDT 30/2)",
             "random-mix": "random mix (every format, widths 1 to 100)"}
    lines = []
    for b in results["batch"]:
        sp = b.get("spread", {})

        def cell(v, key, places=1):
            if v is None:
                return "–"
            x = sp.get(key)
            return f"{v:.{places}f}" + (f" ({x[0]:.{places}f}–{x[1]:.{places}f})" if x else "")
        lines.append([names.get(b["input"], b["input"]),
                      cell(b["native_ns_per_line"], "native_ns_per_line"),
                      cell(b["windows_ns_per_line"], "windows_ns_per_line"),
                      cell(b.get("windows_native"), "windows/native", 2),
                      fmt_ns(b.get("native_instructions_per_line"))])
    return table(["input", "native ns/line", "Windows ns/line", "Windows/native",
                  "native instructions/line"],
                 ["---", "---:", "---:", "---:", "---:"], lines)


def value_text(v):
    return "–" if v is None else (f"{v:.2f}" if abs(v) < 10 else f"{v:.1f}")


def unsteady_text(t):
    return "met by the median, missed in a run: " + ", ".join(
        f"{n} {value_text(v)} (worst run {value_text(w)})" for n, v, w in t["unsteady"])


def targets_table(results):
    lines = []
    for t in results.get("targets", []):
        if t["met"]:
            state = "met in every run"
        elif t["checked"] == 0:
            state = "not measured"
        else:
            parts = []
            if t["misses"]:
                parts.append("missed: " + ", ".join(f"{n} {value_text(v)}"
                                                   for n, v in t["misses"]))
            if t.get("unsteady"):
                parts.append(unsteady_text(t))
            state = "; ".join(parts)
        lines.append([t["what"], f"{t['op']} {t['limit']:g}", state])
    return table(["target", "limit", f"median of {results.get('runs', 1)} runs"],
                 ["---", "---", "---"], lines)


TABLES = {
    "times": times_table,
    "times_full": times_full_table,
    "dll": dll_table,
    "instructions": instructions_table,
    "batch": batch_table,
    "targets": targets_table,
}


def summary_line(results):
    misses = []
    for t in results.get("targets", []):
        if t["met"]:
            continue
        if t["checked"] == 0:
            misses.append(f"{t['name']} (not measured)")
        else:
            found = [f"{n} {value_text(v)}" for n, v in t["misses"]]
            found += [f"{n} {value_text(w)} in a run" for n, _, w in t.get("unsteady", [])]
            misses.append(t["name"] + " (" + ", ".join(found) + ")")
    if not misses:
        return "bench: every target met"
    return "bench: targets missed: " + "; ".join(misses)


def check(args):
    if len(args) != 1:
        sys.exit("usage: performance_tables.py check RESULTS.json")
    with open(args[0], encoding="utf-8") as f:
        results = json.load(f)
    print(summary_line(results))


def limits(args):
    if len(args) < 1:
        sys.exit("usage: performance_tables.py limits MEASURE ROW...")
    measure, rows = args[0], args[1:]
    for t in load_targets():
        if t["measure"] != measure:
            continue
        op = ">=" if "at_least" in t else "<="
        limit = t.get("at_least", t.get("at_most"))
        for row in rows:
            if row.endswith("/full"):
                continue
            if any(takes(p, row) for p in t.get("rows", [])):
                print(row, t["name"], op, limit, "host" if measure == "host instructions" else "")


def tables(args):
    if len(args) != 2:
        sys.exit("usage: performance_tables.py tables RESULTS.json DOC.md")
    with open(args[0], encoding="utf-8") as f:
        results = json.load(f)
    with open(args[1], encoding="utf-8") as f:
        doc = f.read().split("\n")
    out = []
    i = 0
    found = set()
    begin = re.compile(r"^<!-- generated: (\w+) -->$")
    while i < len(doc):
        m = begin.match(doc[i])
        out.append(doc[i])
        i += 1
        if not m:
            continue
        name = m.group(1)
        if name not in TABLES:
            sys.exit(f"performance_tables.py: {args[1]}: no table named {name}")
        while i < len(doc) and doc[i] != "<!-- end generated -->":
            i += 1
        if i == len(doc):
            sys.exit(f"performance_tables.py: {args[1]}: the table {name} has no end line")
        out += TABLES[name](results)
        found.add(name)
    with open(args[1], "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    print(f"performance_tables.py: {args[1]}: tables {', '.join(sorted(found)) or '(none)'} "
          f"made from {args[0]}")


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return
    command, args = sys.argv[1], sys.argv[2:]
    if command == "collect":
        collect(args)
    elif command == "tables":
        tables(args)
    elif command == "check":
        check(args)
    elif command == "limits":
        limits(args)
    else:
        sys.exit(f"performance_tables.py: unknown command {command} "
                 "(collect, tables, check or limits)")


if __name__ == "__main__":
    main()
