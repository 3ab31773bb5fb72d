#!/usr/bin/env python3
"""The floors of the source tree, held true.

Every quoted #include of every C and C++ file under the folders below must
land in a folder its own folder may include (ALLOWED). A folder includes
itself freely. The module's floors, from the ground up, are contract/,
text/, layouts/, catalogue/ and module/; the module's folders may include
only the freestanding system headers in FREESTANDING. docs/architecture.md
gives the same table in words.

    python3 scripts/check_includes.py [ROOT]

Prints one line per include outside the table and exits 1 if there is any.
"""
import os
import re
import sys

# Folder -> the folders its files may include (besides its own). The most
# specific folder that contains a file is the one whose row applies.
ALLOWED = {
    # The module, floor by floor.
    "contract": set(),
    "text": {"contract"},
    "layouts": {"text", "contract"},
    "catalogue": {"layouts", "text", "contract"},
    "module": {"catalogue", "layouts", "text", "contract"},
    # The sample host, built on the shipped C header alone (SHIPPED).
    "sample_host": set(),
    # The replacement host sees the contract only, never the module above it.
    "host": {"contract"},
    # Tools over the host: they ask the module's code for its rules. The
    # tool's libraries, each over the ones below it; its commands (the files
    # at the top of cli/) over all of them.
    "cli": {"cli/check", "cli/authoring", "cli/common", "cli/batch_line",
            "host", "catalogue", "layouts", "text", "contract"},
    "cli/batch_line": {"host", "contract"},
    "cli/common": {"host", "catalogue", "layouts", "text", "contract"},
    "cli/authoring": {"cli/common", "host", "catalogue", "layouts", "text", "contract"},
    "cli/check": {"cli/authoring", "cli/common", "host", "catalogue", "layouts", "text",
                  "contract"},
    "bench": {"host", "catalogue", "layouts", "text", "contract", "tests"},
    "fuzz": {"cli", "host", "catalogue", "layouts", "text", "contract", "tests"},
    "tests": {"fuzz", "cli", "host", "catalogue", "layouts", "text", "contract"},
}

# The module's folders: no system header but these.
MODULE_FOLDERS = {"contract", "text", "layouts", "catalogue", "module"}
FREESTANDING = {"stdint.h", "stddef.h", "emmintrin.h", "winver.h"}

# Headers the build writes (into its own folder, on the include path).
GENERATED = {"kestrvol_version.h"}
# The C header for hosts, shipped as include/kestrvol.h: the sample host
# includes it by that name, as a host does, and nothing else of the tree.
SHIPPED = {"kestrvol.h": "contract/kestrvol.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = (".h", ".hpp", ".c", ".cc", ".cpp", ".rc", ".in")


def folder_of(path):
    """The most specific folder of the table that holds a file (its path
    relative to the root)."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in ALLOWED:
            return folder
    return parts[0]


def allowed(source, target):
    """Whether a file of folder source may include one of folder target: its
    own folder, a folder its row names, or a folder below one of those (a
    library of the tool is part of cli/ for bench/, fuzz/ and tests/)."""
    if target == source:
        return True
    for folder in ALLOWED[source]:
        if target == folder or target.startswith(folder + "/"):
            return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    faults = []
    checked = 0
    for top in sorted(t for t in ALLOWED if "/" not in t):
        base = os.path.join(root, top)
        for folder, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                home = folder_of(path)
                checked += 1
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, target = m.groups()
                        if kind == "<":
                            if top in MODULE_FOLDERS and target not in FREESTANDING:
                                faults.append(f"{path}:{number}: <{target}>: the module "
                                              "includes no system header but the freestanding ones")
                            continue
                        if target in GENERATED:
                            continue
                        if top == "sample_host" and target in SHIPPED:
                            continue
                        if "/" not in target:
                            if os.path.exists(os.path.join(root, os.path.dirname(path), target)):
                                continue
                            faults.append(f"{path}:{number}: \"{target}\": not found beside "
                                          "the file; include by its path from the root")
                            continue
                        to = folder_of(target)
                        if allowed(home, to):
                            continue
                        if to not in ALLOWED:
                            faults.append(f"{path}:{number}: \"{target}\": {to}/ is no folder "
                                          "of the table")
                        else:
                            faults.append(f"{path}:{number}: \"{target}\": {home}/ may not "
                                          f"include {to}/")
    for fault in faults:
        print(fault)
    print(f"includes: {checked} files, {len(faults)} outside the table")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
