#!/usr/bin/env python3
"""make bench's results: collected into one JSON file, and the tables of
docs/performance.md made from that file.

  performance_tables.py collect --medians F --native-time F [--windows-time F]
                                --instructions F --batch F OUT.json
  performance_tables.py tables RESULTS.json DOC.md

collect reads what the benchmark programs wrote (kestrvol-bench --medians:
"ROW PEER NS"; kestrvol-time natively and under Wine: "row ROW NS";
bench/count_instructions.sh: "ROW MODULE HOST"; bench/batch_throughput.sh:
"INPUT NATIVE WINDOWS") and writes

  {"rows": [{"format", "width", "decimals", "kestrvol_ns", "dll_ns",
             "native_loop_ns", "strftime_ns", "fmt_ns", "icu_ns", "floor_ns",
             "module_instructions", "host_instructions"}, ...],
   "batch": [{"input", "native_ns_per_line", "windows_ns_per_line"}, ...],
   "machine": {...}}

one row object per row of the benchmark table, in its order (a value that
was not measured is null). tables replaces each generated block of the
document, the lines between "<!-- generated: NAME -->" and
"<!-- end generated -->", with the table NAME made from the results; the
rest of the document is left as it is. Standard library only.
"""
import json
import os
import platform
import re
import sys


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        return [line.split() for line in f if line.strip()]


def row_key(fmt, width, decimals, seconds):
    return f"{fmt}/w{width}/d{decimals}" if seconds else f"{fmt}/w{width}"


def parse_row(name):
    """HUNDFDD/w11 -> (HUNDFDD, 11, None); HUNDFDT/w30/d2 -> (HUNDFDT, 30, 2)."""
    parts = name.split("/")
    fmt = parts[0]
    width = int(parts[1][1:])
    decimals = int(parts[2][1:]) if len(parts) > 2 else None
    return fmt, width, decimals


def number(text):
    return None if text in ("-", "", None) else float(text)


def collect(args):
    options = {}
    rest = []
    i = 0
    while i < len(args):
        if args[i].startswith("--") and i + 1 < len(args):
            options[args[i][2:]] = args[i + 1]
            i += 2
        else:
            rest.append(args[i])
            i += 1
    if len(rest) != 1 or "medians" not in options:
        sys.exit("performance_tables.py collect: --medians FILE ... OUT.json (see --help)")
    out_path = rest[0]

    order = []
    peers = {}
    for name, peer, ns in read_lines(options["medians"]):
        if name not in peers:
            order.append(name)
            peers[name] = {}
        peers[name][peer] = float(ns)

    def timing(key):
        table = {}
        if options.get(key):
            for fields in read_lines(options[key]):
                if fields[0] == "row":
                    table[fields[1]] = float(fields[2])
        return table

    native_loop = timing("native-time")
    windows_loop = timing("windows-time")
    instructions = {}
    if options.get("instructions"):
        for name, module, host in read_lines(options["instructions"]):
            instructions[name] = (float(module), float(host))

    rows = []
    for name in order:
        fmt, width, decimals = parse_row(name)
        p = peers[name]
        counts = instructions.get(name, (None, None))
        rows.append({
            "format": fmt,
            "width": width,
            "decimals": decimals if decimals is not None else 0,
            "seconds": decimals is not None,
            "kestrvol_ns": p.get("kestrvol"),
            "dll_ns": windows_loop.get(name),
            "native_loop_ns": native_loop.get(name),
            "strftime_ns": p.get("strftime"),
            "fmt_ns": p.get("fmt"),
            "icu_ns": p.get("icu"),
            "floor_ns": p.get("floor"),
            "module_instructions": counts[0],
            "host_instructions": counts[1],
        })
    batch = []
    if options.get("batch"):
        for name, native, windows in read_lines(options["batch"]):
            batch.append({
                "input": name,
                "native_ns_per_line": number(native),
                "windows_ns_per_line": number(windows),
            })
    machine = {"cpu": cpu_model(), "cores": os.cpu_count(), "system": platform.platform()}
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump({"rows": rows, "batch": batch, "machine": machine}, f, indent=1)
        f.write("\n")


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


def ratio(a, b, places=1):
    if a is None or b is None or b <= 0:
        return "–"
    return f"{a / b:.{places}f}"


def width_text(row):
    return f"{row['width']}/{row['decimals']}" if row.get("seconds") else str(row["width"])


def table(header, align, lines):
    out = ["| " + " | ".join(header) + " |", "|" + "|".join(align) + "|"]
    out += ["| " + " | ".join(cells) + " |" for cells in lines]
    return out


def times_table(results):
    lines = []
    for r in results["rows"]:
        kv = r["kestrvol_ns"]
        lines.append([
            r["format"], width_text(r), fmt_ns(kv), fmt_ns(r["strftime_ns"]), fmt_ns(r["fmt_ns"]),
            fmt_ns(r["icu_ns"]), fmt_ns(r["floor_ns"]), ratio(r["strftime_ns"], kv),
            ratio(r["fmt_ns"], kv), ratio(r["icu_ns"], kv), ratio(kv, r["floor_ns"], 2),
        ])
    return table(["format", "width", "kestrvol", "strftime", "{fmt}", "ICU", "floor", "str/kv",
                  "fmt/kv", "ICU/kv", "kv/floor"],
                 ["---", "---"] + ["---:"] * 9, lines)


def bounds_table(results):
    lines = []
    for r in results["rows"]:
        fl = r["floor_ns"]
        lines.append([r["format"], width_text(r), ratio(r["strftime_ns"], fl),
                      ratio(r["fmt_ns"], fl), ratio(r["icu_ns"], fl)])
    return table(["format", "width", "strftime/floor", "{fmt}/floor", "ICU/floor"],
                 ["---", "---", "---:", "---:", "---:"], lines)


def dll_table(results):
    """The DLL and the .so in the same loop, run side by side; the target
    is judged on their ratio."""
    lines = []
    for r in results["rows"]:
        dll, so = r["dll_ns"], r["native_loop_ns"]
        met = "–"
        if dll is not None and so:
            met = "met" if dll / so <= 1.5 else "missed"
        lines.append([r["format"], width_text(r), fmt_ns(so), fmt_ns(dll), ratio(dll, so, 2), met,
                      fmt_ns(r["kestrvol_ns"])])
    return table(["format", "width", ".so", "DLL", "DLL/.so", "≤ 1.5",
                  ".so, Google Benchmark"],
                 ["---", "---", "---:", "---:", "---:", "---", "---:"], lines)


def instructions_table(results):
    lines = []
    for r in results["rows"]:
        m, h = r["module_instructions"], r["host_instructions"]
        total = None if m is None or h is None else m + h
        lines.append([r["format"], width_text(r), fmt_ns(m), fmt_ns(h), fmt_ns(total)])
    return table(["format", "width", "module", "host", "total"],
                 ["---", "---", "---:", "---:", "---:"], lines)


def batch_table(results):
    names = {"numeric-date": "numeric date (HUNDFDD 11)", "month-name": "month name (HUNDFMN 10)",
             "date-and-time": "date and time (HUNDFDT 30/2)",
             "random-mix": "random mix (every format, widths 1 to 100)"}
    lines = []
    for b in results["batch"]:
        n, w = b["native_ns_per_line"], b["windows_ns_per_line"]
        lines.append([names.get(b["input"], b["input"]), fmt_ns(n), fmt_ns(w), ratio(w, n, 2)])
    return table(["input", "native ns/line", "Windows ns/line", "Windows/native"],
                 ["---", "---:", "---:", "---:"], lines)


TABLES = {
    "times": times_table,
    "bounds": bounds_table,
    "dll": dll_table,
    "instructions": instructions_table,
    "batch": batch_table,
}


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
    else:
        sys.exit(f"performance_tables.py: unknown command {command} (collect or tables)")


if __name__ == "__main__":
    main()
