#!/usr/bin/env python3
"""Writes src/core/UnicodeTables.inc: the canonical decompositions, the combining classes and the
simple lower-case letters of Unicode, from Python's own character database, for matching a
playlist's names against the names on disk (NFC against NFD, and letter case).

Run it from the source tree's root when the Unicode version is to be raised."""
import sys
import unicodedata

def full_decomposition(cp):
    d = unicodedata.decomposition(chr(cp))
    if not d or d.startswith('<'):
        return [cp]
    out = []
    for part in d.split():
        out.extend(full_decomposition(int(part, 16)))
    return out

decomp, flat, ccc, lower = [], [], [], []
for cp in range(0x110000):
    if 0xD800 <= cp <= 0xDFFF or 0xAC00 <= cp <= 0xD7A3:  # surrogates; Hangul is computed
        continue
    ch = chr(cp)
    full = full_decomposition(cp)
    if full != [cp]:
        decomp.append((cp, len(flat), len(full)))
        flat.extend(full)
    c = unicodedata.combining(ch)
    if c:
        ccc.append((cp, c))
    lo = ch.lower()
    if len(lo) == 1 and lo != ch:
        lower.append((cp, ord(lo)))

def rows(items, per_line=6):
    lines = []
    for i in range(0, len(items), per_line):
        lines.append('    ' + ' '.join(items[i:i + per_line]))
    return '\n'.join(lines)

out = sys.stdout if len(sys.argv) < 2 else open(sys.argv[1], 'w', encoding='utf-8')
out.write('// Made by scripts/unicode-tables.py from Unicode %s. Do not edit.\n' % unicodedata.unidata_version)
out.write('// clang-format off\n')
out.write('constexpr char32_t DecompositionChars[] = {\n%s\n};\n' % rows(['0x%X,' % c for c in flat], 10))
out.write('constexpr Decomposition Decompositions[] = {\n%s\n};\n' % rows(['{0x%X, %d, %d},' % d for d in decomp]))
out.write('constexpr CharValue CombiningClasses[] = {\n%s\n};\n' % rows(['{0x%X, %d},' % c for c in ccc]))
out.write('constexpr CharValue LowerCase[] = {\n%s\n};\n' % rows(['{0x%X, 0x%X},' % c for c in lower]))
