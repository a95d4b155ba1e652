#!/usr/bin/env python3
"""Writes the Unicode tables of the regex engine.

Reads UnicodeData.txt, Scripts.txt and Blocks.txt of the Unicode Character
Database (Debian's unicode-data package installs them in /usr/share/unicode)
and writes

  regex/unicode/unicode_tables.cpp   the two-level character type tables,
                                     the block ranges and the property names;
  regex/unicode/unicode_prop.h       only the block between the "generated
                                     property list" markers: the
                                     TUnicodeProperty members.

Usage: python3 tools/unicode/gen_unicode_tables.py [--ucd DIR] [--out DIR]

The property order is fixed: the seven major categories, the 31 fine
categories, the scripts of the engine's historic list followed by the scripts
the database added later (alphabetical), the blocks of the historic list
followed by the later blocks (by code point), so every historic name keeps
its place relative to the others when the database grows.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source folder clean

from property_lists import HISTORIC_BLOCKS, HISTORIC_SCRIPTS

MAJOR_CATEGORIES = ["C", "L", "M", "N", "P", "S", "Z"]
FINE_CATEGORIES = [
    "Cc", "Cf", "Cn", "Co", "Cs", "LC", "Ll", "Lm", "Lo", "Lt", "Lu",
    "Mc", "Me", "Mn", "Nd", "Nl", "No", "Pc", "Pd", "Pe", "Pf", "Pi",
    "Po", "Ps", "Sc", "Sk", "Sm", "So", "Zl", "Zp", "Zs",
]
CODE_POINT_COUNT = 0x110000
PAGE_SIZE = 128
PAGE_COUNT = CODE_POINT_COUNT // PAGE_SIZE

# Case kinds of a type record; the same numbers as TUnicodeCaseKind.
CASE_NONE, CASE_UPPER, CASE_LOWER, CASE_BOTH = 0, 1, 2, 3

def squeeze(name):
    """A database name in the form property names use: no spaces, hyphens or underscores."""
    return re.sub(r"[ _-]", "", name)


def data_lines(path):
    with open(path, encoding="utf-8") as stream:
        for line in stream:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def parse_range(text):
    first, _, last = text.partition("..")
    return int(first, 16), int(last or first, 16)


def database_version(path):
    with open(path, encoding="utf-8") as stream:
        match = re.match(r"# \w+-(\d+\.\d+\.\d+)\.txt", stream.readline())
    if not match:
        sys.exit(f"{path}: no version line")
    return match.group(1)


def read_unicode_data(path):
    """Per code point: fine category, simple upper-case and lower-case mapping."""
    category = ["Cn"] * CODE_POINT_COUNT
    upper = {}
    lower = {}
    range_start = None
    for fields in data_lines(path):
        code = int(fields[0], 16)
        name = fields[1]
        if name.endswith(", First>"):
            range_start = code
            continue
        first = range_start if name.endswith(", Last>") else code
        range_start = None
        for point in range(first, code + 1):
            category[point] = fields[2]
        if fields[12]:
            upper[code] = int(fields[12], 16)
        if fields[13]:
            lower[code] = int(fields[13], 16)
    return category, upper, lower


def read_scripts(path):
    script = ["unKnown"] * CODE_POINT_COUNT
    for fields in data_lines(path):
        first, last = parse_range(fields[0])
        name = squeeze(fields[1])
        for point in range(first, last + 1):
            script[point] = name
    return script


def read_blocks(path):
    return [(*parse_range(fields[0]), "In" + squeeze(fields[1])) for fields in data_lines(path)]


def ordered_names(historic, present, key_order):
    """The historic names in their order, then the names only the database has."""
    known = {name.lower() for name in historic}
    later = sorted((name for name in present if name.lower() not in known), key=key_order)
    return list(historic) + later


def case_entry(point, upper, lower):
    """(kind, delta) with upper = point - delta and/or lower = point -/+ delta."""
    has_upper = point in upper and upper[point] != point
    has_lower = point in lower and lower[point] != point
    if has_upper and has_lower:
        delta = point - upper[point]
        # A title-case digraph sits between its upper-case and lower-case forms.
        if lower[point] - point != delta:
            sys.exit(f"U+{point:04X}: upper and lower mapping are not symmetric")
        return CASE_BOTH, delta
    if has_upper:
        return CASE_UPPER, point - upper[point]
    if has_lower:
        return CASE_LOWER, point - lower[point]
    return CASE_NONE, 0


def build_type_tables(category, script, upper, lower, script_numbers):
    unassigned = (script_numbers["unknown"], FINE_CATEGORIES.index("Cn"), CASE_NONE, 0)
    records = {unassigned: 0}
    entries = []
    for point in range(CODE_POINT_COUNT):
        kind, delta = case_entry(point, upper, lower)
        record = (script_numbers[script[point].lower()], FINE_CATEGORIES.index(category[point]), kind, delta)
        entries.append(records.setdefault(record, len(records)))
    pages = {}
    page_numbers = []
    for page in range(PAGE_COUNT):
        content = tuple(entries[page * PAGE_SIZE:(page + 1) * PAGE_SIZE])
        page_numbers.append(pages.setdefault(content, len(pages)))
    if len(pages) > 65536:
        sys.exit(f"{len(pages)} distinct pages do not fit the 16-bit first level")
    if len(records) > 65536:
        sys.exit(f"{len(records)} type records do not fit the 16-bit second level")
    return by_use(list(records), list(pages), page_numbers)


def by_use(records, pages, page_numbers):
    """Renumbers the records, most used in the distinct pages first (short numbers
    keep the generated source small); the unassigned record stays first."""
    uses = [0] * len(records)
    for page in pages:
        for index in page:
            uses[index] += 1
    order = [0] + sorted(range(1, len(records)), key=lambda index: (-uses[index], index))
    renumber = {old: new for new, old in enumerate(order)}
    pages = [tuple(renumber[index] for index in page) for page in pages]
    return [records[old] for old in order], pages, page_numbers


def major_of(fine):
    return MAJOR_CATEGORIES.index("L" if fine == "LC" else fine[0])


def numbers_block(values, per_line, width=0):
    lines = []
    for start in range(0, len(values), per_line):
        lines.append("    " + ",".join(f"{value:>{width}}" for value in values[start:start + per_line]) + ",")
    return "\n".join(lines)


def write_if_changed(path, text):
    """Leaves an unchanged file alone, so that a regeneration rebuilds nothing needlessly."""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as stream:
            if stream.read() == text:
                return
    with open(path, "w", encoding="utf-8", newline="\n") as stream:
        stream.write(text)


def runs_of(values):
    """[value, count] pairs of the runs of equal values."""
    runs = []
    for value in values:
        if runs and runs[-1][0] == value and runs[-1][1] < 0xFFFF:
            runs[-1][1] += 1
        else:
            runs.append([value, 1])
    return runs


def runs_block(values, per_line):
    return numbers_block([f"{{{value},{count}}}" for value, count in runs_of(values)], per_line)


def write_tables(path, version, names, records, pages, page_numbers, blocks):
    block_order = sorted(range(len(blocks)), key=lambda index: blocks[index][0])
    type_indexes = [index for page in pages for index in page]
    out = [f"""// Unicode {version} character data for the regex engine.
//
// GENERATED FILE, do not edit. Regenerate with
//     python3 tools/unicode/gen_unicode_tables.py
// which reads UnicodeData.txt, Scripts.txt and Blocks.txt from
// /usr/share/unicode (Debian package unicode-data) and also rewrites the
// generated parts of regex/unicode/unicode_prop.h.
#include <bit>
#include <cstddef>

#include "regex/unicode/unicode_prop.h"

namespace mxre {{

namespace {{

// The two index tables are written as runs of equal entries and unpacked
// while compiling, so the program holds them as plain arrays.
struct TRun {{
  uint16_t Value;
  uint16_t Count;
}};

template <std::size_t Size, std::size_t RunCount>
consteval std::array<uint16_t, Size> Unpack(const TRun (&runs)[RunCount]) {{
  std::array<uint16_t, Size> table{{}};
  std::size_t position = 0;
  for (const TRun& run : runs) {{
    for (uint16_t i = 0; i < run.Count; ++i) table.at(position++) = run.Value;
  }}
  if (position != Size) throw "the runs do not fill the table";
  return table;
}}

constexpr TRun PageNumberRuns[] = {{
{runs_block(page_numbers, 12)}
}};

constexpr TRun TypeIndexRuns[] = {{
{runs_block(type_indexes, 12)}
}};

using TFlatPages = std::array<uint16_t, UnicodeDistinctPageCount * UnicodePageSize>;
static_assert(sizeof(TFlatPages) == sizeof(UnicodeCategory2Table));

}}  // namespace

const char UnicodeDataVersion[] = "{version}";

const uint8_t UnicodeGeneralCategoryTable[UnicodeFineCategoryCount] = {{
{numbers_block([major_of(fine) for fine in FINE_CATEGORIES], 31)}
}};

constinit const std::array<uint16_t, UnicodePageCount> UnicodeCategory1Table =
    Unpack<UnicodePageCount>(PageNumberRuns);

constinit const std::array<TUnicodePage, UnicodeDistinctPageCount> UnicodeCategory2Table =
    std::bit_cast<std::array<TUnicodePage, UnicodeDistinctPageCount>>(
        Unpack<UnicodeDistinctPageCount * UnicodePageSize>(TypeIndexRuns));

// Script, fine category, case kind, unused, case delta.
const TUnicodeCharType UnicodeCharTypeTable[UnicodeCharTypeCount] = {{"""]
    for start in range(0, len(records), 6):
        row = " ".join(f"{{{s},{c},{k},0,{d}}}," for s, c, k, d in records[start:start + 6])
        out.append("    " + row)
    out.append("};")
    out.append("")
    out.append("// First and last code point of each block, in property order.")
    out.append("const TUnicodeBlockRange UnicodeBlockTable[UnicodeBlockCount] = {")
    out.append(numbers_block([f"{{0x{first:X},0x{last:X}}}" for first, last, _ in blocks], 6))
    out.append("};")
    out.append("")
    out.append("// The blocks in ascending code point order.")
    out.append("const TUnicodeProperty UnicodeBlockOrder[UnicodeBlockCount] = {")
    out.append(numbers_block([f"up{blocks[index][2]}" for index in block_order], 4))
    out.append("};")
    out.append("")
    out.append("const char* const UnicodePropertyNameTable[UnicodePropertyCount] = {")
    out.append(numbers_block([f'"{name}"' for name in names], 6))
    out.append("};")
    out.append("")
    out.append("}  // namespace mxre")
    write_if_changed(path, "\n".join(out) + "\n")


def property_list(names, first_script, first_block):
    groups = [
        ("Major categories.", names[:7]),
        ("Fine categories (two-letter general category codes; LC = Ll, Lt or Lu).", names[7:first_script]),
        ("Scripts.", names[first_script:first_block]),
        ("Blocks.", names[first_block:]),
    ]
    lines = []
    for comment, members in groups:
        lines.append(f"  // {comment}")
        row = "  "
        for member in members:
            item = f"up{member}, "
            if len(row) + len(item) > 80:
                lines.append(row.rstrip())
                row = "  "
            row += item
        lines.append(row.rstrip())
    return lines


def replace_generated_part(text, part, lines):
    """Puts `lines` between the markers of the header's generated part."""
    begin_marker = f"// <generated {part}: tools/unicode/gen_unicode_tables.py>\n"
    end_marker = f"// </generated {part}>"
    begin = text.index(begin_marker) + len(begin_marker)
    end = text.index(end_marker)
    return text[:begin] + "".join(line + "\n" for line in lines) + text[end:]


def write_header(path, names, first_script, first_block, page_count, record_count):
    with open(path, encoding="utf-8") as stream:
        text = stream.read()
    text = replace_generated_part(text, "property list", property_list(names, first_script, first_block))
    text = replace_generated_part(text, "table sizes", [
        f"constexpr int UnicodeDistinctPageCount = {page_count};",
        f"constexpr int UnicodeCharTypeCount = {record_count};",
    ])
    write_if_changed(path, text)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode", help="folder of the database files")
    parser.add_argument("--out", default=os.path.join(root, "regex", "unicode"), help="folder of the regex Unicode sources")
    arguments = parser.parse_args()

    ucd = arguments.ucd
    version = database_version(os.path.join(ucd, "Scripts.txt"))
    category, upper, lower = read_unicode_data(os.path.join(ucd, "UnicodeData.txt"))
    script = read_scripts(os.path.join(ucd, "Scripts.txt"))
    blocks = read_blocks(os.path.join(ucd, "Blocks.txt"))

    block_by_name = {name.lower(): (first, last, name) for first, last, name in blocks}
    missing = [name for name in HISTORIC_BLOCKS if name.lower() not in block_by_name]
    if missing:
        sys.exit(f"blocks missing from the database: {missing}")
    block_names = ordered_names(HISTORIC_BLOCKS, [name for _, _, name in blocks],
                                key_order=lambda name: block_by_name[name.lower()][0])
    # Historic spellings are kept; the ranges come from the database.
    ordered_blocks = [block_by_name[name.lower()][:2] + (name,) for name in block_names]

    script_names = ordered_names(HISTORIC_SCRIPTS, set(script), key_order=str.lower)
    script_numbers = {name.lower(): number for number, name in enumerate(script_names)}
    if len(script_names) > 256:
        sys.exit("scripts do not fit the one-byte script field")

    names = MAJOR_CATEGORIES + FINE_CATEGORIES + script_names + block_names
    if len({name.lower() for name in names}) != len(names):
        sys.exit("two property names differ only in case")
    first_script = len(MAJOR_CATEGORIES) + len(FINE_CATEGORIES)
    first_block = first_script + len(script_names)

    records, pages, page_numbers = build_type_tables(category, script, upper, lower, script_numbers)
    write_tables(os.path.join(arguments.out, "unicode_tables.cpp"), version, names, records, pages,
                 page_numbers, ordered_blocks)
    write_header(os.path.join(arguments.out, "unicode_prop.h"), names, first_script, first_block,
                 len(pages), len(records))
    print(f"Unicode {version}: {len(script_names)} scripts, {len(block_names)} blocks, "
          f"{len(records)} type records, {len(pages)} distinct pages")


if __name__ == "__main__":
    main()
