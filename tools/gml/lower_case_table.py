#!/usr/bin/env python3
"""Writes gml/lower_case_table.cpp: the upper-case letters that GML's string_lower lowers, with
their partners, block by block in a fixed order and count. Within a block the capitals are taken
in code order, each with its Unicode simple lower-case mapping (one code unit), up to the
block's count. Run once: python3 tools/gml/lower_case_table.py > gml/lower_case.cpp"""

# (name, first, last, count); count None takes every capital of the range.
BLOCKS = [
    ("Basic Latin", 0x41, 0x5A, None),
    ("Latin-1 Supplement", 0xC0, 0xDE, 30),
    ("Latin Extended-A", 0x100, 0x17F, 62),
    ("Latin Extended-B", 0x180, 0x24F, 71),
    ("Greek", 0x370, 0x3FF, 40),
    ("Cyrillic", 0x400, 0x4FF, 110),
    ("Armenian", 0x531, 0x556, 38),
    ("Georgian capitals", 0x10A0, 0x10C5, 38),
    ("Latin Extended Additional", 0x1E00, 0x1EFF, 120),
    ("Greek Extended", 0x1F00, 0x1FFF, 78),
    ("Circled Latin capitals", 0x24B6, 0x24CF, 26),
    ("Fullwidth Latin capitals", 0xFF21, 0xFF3A, 26),
]

# Partners that are not the simple lower-case mapping.
PARTNERS = {0x018E: 0x0258}
PARTNERS.update({0x10A0 + i: 0x10D0 + i for i in range(38)})


def partner(unit):
    if unit in PARTNERS:
        return PARTNERS[unit]
    lower = chr(unit).lower()
    # A capital whose lower case takes more than one unit (U+0130) has no simple partner here.
    return ord(lower) if len(lower) == 1 and lower != chr(unit) else None


def main():
    pairs = []
    counts = []
    for name, first, last, count in BLOCKS:
        block = [(u, partner(u)) for u in range(first, last + 1) if partner(u) is not None]
        if count is not None:
            assert len(block) >= count, name
            block = block[:count]
        if first == 0x41:
            # A second I, partnered with the dotless i; the first match always finds the first.
            block.append((0x49, 0x131))
        pairs += block
        counts.append((name, len(block)))
    assert len(pairs) == 666, len(pairs)
    print("// Written by tools/gml/lower_case_table.py; do not edit.")
    print("// " + ", ".join(f"{name} {n}" for name, n in counts) + ".")
    print()
    print('#include "gml/lower_case.h"')
    print()
    print("namespace gml {")
    print()
    for array, column in (("upper", 0), ("lower", 1)):
        size = "kCount + 1" if column == 0 else "kCount"
        print(f"const char16_t LowerCaseTable::{array}[{size}] = {{")
        units = [f"0x{p[column]:04X}" for p in pairs]
        for i in range(0, len(units), 10):
            print("    " + ", ".join(units[i:i + 10]) + ",")
        if column == 0:
            print("    0,")
        print("};")
        print()
    print("char16_t lowerCaseChar(char16_t unit)")
    print("{")
    print("    for (int i = 0; i < LowerCaseTable::kCount; ++i) {")
    print("        if (LowerCaseTable::upper[i] == unit)")
    print("            return LowerCaseTable::lower[i];")
    print("    }")
    print("    return unit;")
    print("}")
    print()
    print("} // namespace gml")


main()
