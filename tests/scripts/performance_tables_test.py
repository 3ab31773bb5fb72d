#!/usr/bin/env python3
"""The bench's judge of bench/targets.json (scripts/performance_tables.py):
a target is met only when every row it takes is on the right side of its
limit in the median and in the worst run; a row whose median holds but one
run does not is named as such, and a row not measured is a miss.

  python3 tests/scripts/performance_tables_test.py SOURCE_ROOT
"""
import sys

sys.path.insert(0, sys.argv[1] + "/scripts")
import performance_tables as p  # noqa: E402

failures = []


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def row(fmt, width, values="1900-2100", **measures):
    r = {"format": fmt, "width": width, "decimals": 0, "seconds": False, "values": values,
         "ratios": {}, "spread": {}, "dll_ratio": None,
         "module_instructions": None, "host_instructions": None}
    for key, (v, lo, hi) in measures.items():
        name = key.replace("_", "/")
        if name == "dll/so":
            r["dll_ratio"] = v
        else:
            r["ratios"][name] = v
        if lo is not None:
            r["spread"][name] = [lo, hi]
    return r


def judged(rows, name, batch=()):
    results = {"rows": rows, "batch": list(batch)}
    return next(t for t in p.judge(results) if t["name"] == name)


# (what, rows of HUNDFDD 11 as (median, worst, best) of fmt/kestrvol, met,
#  misses, unsteady): the split-fmt target is "at least 5" on HUNDFDD/w11.
cases = [
    ("every run above", (5.6, 5.2, 5.9), True, [], []),
    ("median above, one run below", (5.3, 4.8, 5.6), False, [], [["HUNDFDD/w11", 5.3, 4.8]]),
    ("median below", (4.4, 4.2, 5.1), False, [["HUNDFDD/w11", 4.4]], []),
    ("not measured", (None, None, None), False, [["HUNDFDD/w11", None]], []),
    ("exactly at the limit", (5.0, 5.0, 5.0), True, [], []),
]
for what, (v, lo, hi), met, misses, unsteady in cases:
    t = judged([row("HUNDFDD", 11, fmt_kestrvol=(v, lo, hi)),
                row("HUNDFDD", 11, values="full", fmt_kestrvol=(1.0, 1.0, 1.0))], "split-fmt")
    expect(f"{what}: met", t["met"], met)
    expect(f"{what}: misses", t["misses"], misses)
    expect(f"{what}: unsteady", t["unsteady"], unsteady)

# An at-most target judges the largest run.
t = judged([row("HUNDFDN", 8, dll_so=(1.45, 1.36, 1.54))], "dll")
expect("dll unsteady", t["unsteady"], [["HUNDFDN/w8", 1.45, 1.54]])
expect("dll not met", t["met"], False)

# The batch inputs judge the spread of their Windows / native ratios.
batch = [{"input": "numeric-date", "windows_native": 1.4,
          "spread": {"windows/native": [1.3, 1.6]}},
         {"input": "month-name", "windows_native": 1.2,
          "spread": {"windows/native": [1.1, 1.3]}}]
t = judged([], "batch-windows", batch)
expect("batch unsteady", t["unsteady"], [["numeric-date", 1.4, 1.6]])

# The one line names a run that missed, and says met only when all hold.
results = {"targets": [t]}
line = p.summary_line(results)
expect("summary names the run", "numeric-date 1.60 in a run" in line, True)
results = {"targets": [judged([row("HUNDFDD", 11, fmt_kestrvol=(5.6, 5.2, 5.9))], "split-fmt")]}
expect("summary when met", p.summary_line(results), "bench: every target met")
expect("table when met", "met in every run" in "\n".join(p.targets_table(results)), True)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("performance_tables_test: the judge holds")
