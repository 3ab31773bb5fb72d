#!/usr/bin/env python3
"""The tool's code page tables, written from glibc's charmaps at build time.

    python3 scripts/codepage_tables.py --charmaps DIR --ctype I18N_CTYPE \
        [--gconv GCONV_MODULES_FILE ...] --output OUTPUT.cpp

Reads every charmap in DIR (the `locales` package's
/usr/share/i18n/charmaps, each file gzip'ed or plain), the simple lower
case of glibc's i18n_ctype (its `tolower` table, Unicode's simple case
mapping with no locale's rule) and the aliases of glibc's converters
(gconv-modules: WINDOWS-1250 for CP1250, ISO8859-2 ...), and writes one C++
file with, for every charmap, its names, its mappings in both directions and
its lower-case table; the layout of the tables is cli/common/codepage_data.h.
A charmap's names are its file name (glibc's name for it), its code set
name and its aliases, then the converter aliases that lead to one of these;
a name already taken by another charmap is left out. Both builds
compile the same file, so the Windows tool carries the same tables and needs
no file at run time.

A charmap is served when glibc says a character takes one or two bytes
(<mb_cur_max>), its mappings name Unicode characters, and the bytes of the
characters that messages files and the module's own text are made of stand
where ASCII has them (KEPT_ASCII). Every other charmap is listed as refused,
with the reason, so that the tool can name it.

A served code page is double-byte when some byte sequence of two bytes
starts with a byte that is no character on its own (a lead byte). Other
sequences of several bytes (a letter and a combining accent, a glyph made of
several characters) leave the code page single-byte: each of their bytes is
a character too.

The lower-case table maps a byte whose character has a simple lower case
that the same code page holds as one byte to that byte, every other byte to
itself; a double-byte code page gets the identity, since the module maps its
text byte by byte and trail bytes include A to Z.

The output depends on the input files only (sorted, no dates, no paths).
"""
import argparse
import gzip
import os
import re
import sys

INCLUDE = "cli/common/codepage_data.h"

# Characters the text of a messages file and of the module is made of:
# the file's syntax (line ends, "#" comments, "N:" numbers), the blanks,
# digits and marks the layouts write, and the letters of the tool's own
# English (comments, language 0). A code page that puts another character
# at one of these bytes cannot hold language data.
KEPT_ASCII = "\n\r 0123456789#:.-!*" + \
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"

ENTRY = re.compile(r"^((?:<[^>\s]+>)+)(?:\.\.+(<[^>\s]+>))?\s+((?:/x[0-9a-fA-F]{2})+)")
UNICODE_NAME = re.compile(r"^U([0-9A-Fa-f]{4,8})$")
SEQUENCE_FLAG = 0x80000000


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as f:
        return f.read().decode("latin-1")


def parse_charmap(path):
    """The header values, aliases and (code points, bytes) mappings of one
    charmap; a mapping from a symbolic name (no <Uxxxx>) is passed over. Lenient where glibc's own files are: entries are taken before
    a missing CHARMAP line too, up to END CHARMAP."""
    header = {}
    aliases = []
    mappings = []
    comment = "%"
    for line in read_text(path).split("\n"):
        line = line.rstrip("\r")
        if line.startswith("END CHARMAP"):
            break
        if line.startswith("<comment_char>"):
            comment = line.split()[1]
            continue
        if line.startswith(comment):
            words = line[len(comment):].split()
            if len(words) >= 2 and words[0] == "alias":
                aliases.append(words[1])
            continue
        m = re.match(r"^<(code_set_name|mb_cur_max|mb_cur_min)>\s+(\S+)", line)
        if m:
            header[m.group(1)] = m.group(2)
            continue
        m = ENTRY.match(line)
        if not m:
            continue
        names = re.findall(r"<([^>]+)>", m.group(1))
        data = bytes(int(b, 16) for b in re.findall(r"/x([0-9a-fA-F]{2})", m.group(3)))
        codes = []
        for name in names:
            u = UNICODE_NAME.match(name)
            if not u:
                codes = None
                break
            codes.append(int(u.group(1), 16))
        if codes is None:
            continue
        if m.group(2):
            last = UNICODE_NAME.match(m.group(2)[1:-1])
            if not last or len(codes) != 1:
                continue
            number = int.from_bytes(data, "big")
            for code in range(codes[0], int(last.group(1), 16) + 1):
                mappings.append(([code], number.to_bytes(len(data), "big")))
                number += 1
        else:
            mappings.append((codes, data))
    return header, aliases, mappings


def parse_tolower(path):
    """Code point -> simple lower case, from the tolower table of an LC_CTYPE
    source (the pairs "(<Uxxxx>,<Uyyyy>)" up to the line that does not end
    in "/")."""
    table = {}
    inside = False
    for line in read_text(path).split("\n"):
        if not inside:
            if re.match(r"^tolower\s", line):
                inside = True
            else:
                continue
        for a, b in re.findall(r"\(<U([0-9A-Fa-f]+)>,<U([0-9A-Fa-f]+)>\)", line):
            table[int(a, 16)] = int(b, 16)
        if not line.rstrip().endswith("/"):
            break
    if not table:
        sys.exit("codepage_tables: no tolower table in " + path)
    return table


def parse_gconv(paths):
    """The (alias, target) pairs of gconv-modules files, in file order, and
    every name their converters know (module ends and aliases)."""
    pairs = []
    # ASCII's converter is built into glibc, not listed in gconv-modules.
    known = {name_key("ANSI_X3.4-1968")}
    for path in paths:
        for line in read_text(path).split("\n"):
            words = line.split("#", 1)[0].split()
            if len(words) == 3 and words[0] == "alias":
                pairs.append((words[1].rstrip("/"), words[2].rstrip("/")))
                known.add(name_key(words[1].rstrip("/")))
            elif len(words) >= 3 and words[0] == "module":
                known.add(name_key(words[1].rstrip("/")))
                known.add(name_key(words[2].rstrip("/")))
    return pairs, known


def key_of(data):
    """The lookup key of a byte sequence: its length in the top byte, its
    bytes below, the first the highest."""
    return (len(data) << 24) | int.from_bytes(data, "big")


def describe(header, mappings):
    """None for a charmap the tool can serve, else the reason it cannot."""
    most = int(header.get("mb_cur_max", "1"))
    if most > 2:
        return "takes up to %d bytes a character; the host's text is single- or double-byte" % most
    if not mappings:
        return "glibc's charmap names no Unicode characters"
    single = {}
    for codes, data in mappings:
        if len(data) == 1 and len(codes) == 1:
            single.setdefault(data[0], codes[0])
    for c in KEPT_ASCII:
        if single.get(ord(c)) != ord(c):
            what = "no character" if ord(c) not in single else "U+%04X" % single[ord(c)]
            shown = {"\n": "line feed", "\r": "carriage return", " ": "blank"}.get(c, '"%s"' % c)
            return ("has %s at the byte of ASCII's %s (0x%02X), which messages files and the "
                    "module's text need" % (what, shown, ord(c)))
    return None


class Page:
    pass


def build_page(stem, header, aliases, mappings, tolower):
    page = Page()
    page.name = stem
    # Entries by key; a byte sequence listed twice keeps its first mapping.
    by_key = {}
    for codes, data in mappings:
        by_key.setdefault(key_of(data), codes)
    page.entries = sorted(by_key.items())
    if len(page.entries) > 0xffff:
        sys.exit("codepage_tables: %s has more mappings than the index holds" % stem)
    singles = {k & 0xff: codes for k, codes in page.entries if k >> 24 == 1}
    page.double_byte = any(k >> 24 == 2 and ((k >> 8) & 0xff) not in singles
                           for k, _ in page.entries)
    page.longest = max(k >> 24 for k, _ in page.entries)
    # The encoder's order: by code points, then the shortest byte sequence,
    # then the lowest; the first of a run is the one a text is written with.
    page.by_unicode = sorted(range(len(page.entries)),
                             key=lambda i: (page.entries[i][1], page.entries[i][0] >> 24,
                                            page.entries[i][0]))
    lower = list(range(256))
    if not page.double_byte:
        byte_of = {}
        for b in sorted(singles):
            if len(singles[b]) == 1:
                byte_of.setdefault(singles[b][0], b)
        for b, codes in singles.items():
            if len(codes) != 1:
                continue
            target = tolower.get(codes[0])
            if target is not None and target != codes[0] and target in byte_of:
                lower[b] = byte_of[target]
    page.lower = lower
    return page


def names_of(stem, header, aliases):
    names = [stem]
    for n in [header.get("code_set_name")] + aliases:
        if n and n not in names:
            names.append(n)
    return names


def name_key(name):
    return "".join(c for c in name.upper() if c not in "-_ ")


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def numbers(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(fmt % v for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description="The tool's code page tables from glibc's charmaps.")
    parser.add_argument("--charmaps", required=True)
    parser.add_argument("--ctype", required=True)
    parser.add_argument("--gconv", nargs="*", default=[])
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    charmaps, output = args.charmaps, args.output
    tolower = parse_tolower(args.ctype)
    gconv, converters = parse_gconv(sorted(args.gconv))
    files = sorted(f for f in os.listdir(charmaps) if not f.startswith("."))
    if not files:
        sys.exit("codepage_tables: no charmaps in " + charmaps)

    served = []
    refused = []
    taken = {}  # name key -> stem, so that a name leads to one charmap only
    stems = [f[:-3] if f.endswith(".gz") else f for f in files]
    for stem in stems:
        taken[name_key(stem)] = stem
    charmap_names = {}
    parsed = []
    for f, stem in zip(files, stems):
        header, aliases, mappings = parse_charmap(os.path.join(charmaps, f))
        names = []
        for n in names_of(stem, header, aliases):
            k = name_key(n)
            if taken.setdefault(k, stem) == stem and all(name_key(m) != k for m in names):
                names.append(n)
        charmap_names[stem] = names
        parsed.append((stem, header, aliases, mappings))
    for alias, target in gconv:
        stem = taken.get(name_key(target))
        if stem and taken.setdefault(name_key(alias), stem) == stem and \
                all(name_key(m) != name_key(alias) for m in charmap_names[stem]):
            charmap_names[stem].append(alias)
    for stem, header, aliases, mappings in parsed:
        names = charmap_names[stem]
        reason = describe(header, mappings)
        if reason:
            refused.append((names, reason))
        else:
            page = build_page(stem, header, aliases, mappings, tolower)
            page.names = names
            # The first name glibc's iconv converts by, for commands the tool
            # prints; -1: iconv has no converter for it.
            page.iconv = next((i for i, n in enumerate(names) if name_key(n) in converters), -1)
            served.append(page)

    out = []
    out.append("// Written by scripts/codepage_tables.py from glibc's charmaps and the")
    out.append("// tolower table of its i18n_ctype. Do not edit.")
    out.append('#include "%s"' % INCLUDE)
    out.append("")
    out.append("namespace kvcli {")
    out.append("namespace codepage_data {")
    out.append("namespace {")
    out.append("")
    sequences = []
    for n, page in enumerate(served):
        out.append("// %s" % page.name)
        out.append("const char* const kNames%d[] = {%s, nullptr};" %
                   (n, ", ".join(c_string(s) for s in page.names)))
        words = []
        for key, codes in page.entries:
            if len(codes) == 1:
                words.append((key, codes[0]))
            else:
                words.append((key, SEQUENCE_FLAG | len(sequences)))
                sequences.append(len(codes))
                sequences.extend(codes)
        out.append("const Mapping kMappings%d[] = {" % n)
        out.append(numbers(words, 4, "{0x%x, 0x%x}"))
        out.append("};")
        out.append("const uint16_t kByUnicode%d[] = {" % n)
        out.append(numbers(page.by_unicode, 12, "%d"))
        out.append("};")
        out.append("const uint8_t kLower%d[256] = {" % n)
        out.append(numbers(page.lower, 16, "0x%02x"))
        out.append("};")
        out.append("")
    out.append("const uint32_t kSequencesData[] = {")
    out.append(numbers(sequences or [0], 8, "0x%x"))
    out.append("};")
    for n, (names, reason) in enumerate(refused):
        out.append("const char* const kRefusedNames%d[] = {%s, nullptr};" %
                   (n, ", ".join(c_string(s) for s in names)))
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const uint32_t* const kSequences = kSequencesData;")
    out.append("")
    out.append("const Table kTables[] = {")
    for n, page in enumerate(served):
        out.append("    {kNames%d, %d, %s, %d, kMappings%d, %d, kByUnicode%d, kLower%d}," %
                   (n, page.iconv, "true" if page.double_byte else "false", page.longest, n,
                    len(page.entries), n, n))
    out.append("};")
    out.append("const size_t kTableCount = %d;" % len(served))
    out.append("")
    out.append("const Refused kRefused[] = {")
    for n, (names, reason) in enumerate(refused):
        out.append("    {kRefusedNames%d, %s}," % (n, c_string(reason)))
    out.append("};")
    out.append("const size_t kRefusedCount = %d;" % len(refused))
    out.append("")
    out.append("}  // namespace codepage_data")
    out.append("}  // namespace kvcli")
    text = "\n".join(out) + "\n"
    # Written only when it changes, so that a rerun does not rebuild.
    try:
        with open(output, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = output + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
