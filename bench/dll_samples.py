#!/usr/bin/env python3
"""The sampled split of a DLL call (bench/count_dll_instructions.sh).

    dll_samples.py DIR IMAGE_BASE IMAGE_SIZE PER_CALL BY_SYMBOL

DIR holds "samples" (perf script's "TIME IP" lines of a run of
kestrvol-time.exe), dll.sym and exe.sym (nm's "ADDRESS TYPE NAME" of
kestrvol.dll and of the program). The samples between the first and the last
one inside the DLL (IMAGE_BASE, IMAGE_SIZE in hex) are the calls; prints the
module's, the host's and the timing loop's share of PER_CALL instructions and
the number of samples, and with BY_SYMBOL 1 writes the shares by function to
DIR/symbols.
"""
import bisect
import collections
import sys


def table(path):
    entries = []
    for line in open(path):
        parts = line.rstrip("\n").split(" ", 2)
        entries.append((int(parts[0], 16), parts[2]))
    entries.sort()
    return [e[0] for e in entries], [e[1] for e in entries]


def main():
    out, base, size = sys.argv[1], int(sys.argv[2], 16), int(sys.argv[3], 16)
    per_call, by_symbol = float(sys.argv[4]), sys.argv[5] == "1"
    dll_addr, dll_name = table(out + "/dll.sym")
    exe_addr, exe_name = table(out + "/exe.sym")

    def place(ip):
        if base <= ip < base + size:
            i = bisect.bisect_right(dll_addr, ip) - 1
            return "module", "module " + (dll_name[i] if i >= 0 else "?")
        # The program's image (the host is linked into it).
        if 0x400000 <= ip < 0x10000000:
            i = bisect.bisect_right(exe_addr, ip) - 1
            name = exe_name[i] if i >= 0 else "?"
            return ("loop" if "round_seconds" in name else "host"), "host " + name
        return "host", "host (C runtime, Wine)"

    samples = []
    for line in open(out + "/samples"):
        parts = line.split()
        if len(parts) == 2:
            samples.append((float(parts[0]), int(parts[1], 16)))
    inside = [t for t, ip in samples if base <= ip < base + size]
    if not inside:
        print("0 0 0 0")
        return
    first, last = min(inside), max(inside)
    kinds, names = collections.Counter(), collections.Counter()
    for t, ip in samples:
        if first <= t <= last:
            kind, name = place(ip)
            kinds[kind] += 1
            names[name] += 1
    total = sum(kinds.values())
    print("%.1f %.1f %.1f %d" % tuple(
        [kinds[k] * per_call / total for k in ("module", "host", "loop")] + [total]))
    if by_symbol:
        with open(out + "/symbols", "w") as f:
            for name, n in names.most_common():
                if n * per_call / total >= 0.5:
                    f.write("  %7.1f  %s\n" % (n * per_call / total, name))


main()
