#!/usr/bin/env bash
# Build time of the settings pages against the size of the style sheet, for
# the four shapes that used to grow with the square of their size: items in
# one group, groups on one page, pages under one tab, and combos (with one
# item each, twenty to a group). For each shape it builds a sheet of SMALL
# and one of LARGE units and compares the time per unit; the build is
# linear when the large sheet's time per unit is within twice the small
# one's. Exits 1 when a shape is not.
#
# Then it reports the memory that reading a large sheet of short words takes,
# per byte of the sheet (measured with GNU time, Debian package time).
#
# Usage: scripts/benchmark-build.sh [SMALL [LARGE]]   (default 1000 50000);
# SHAPES="items groups" picks shapes.
set -euo pipefail
cd "$(dirname "$0")/.."
small=${1:-1000}
large=${2:-50000}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target BuildBenchmark > /dev/null
benchmark=build/tests/bin/BuildBenchmark

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes a signed sheet of the shape with the number of units.
make_sheet() {
  python3 - "$1" "$2" "$3" <<'PYTHON'
import sys
shape, units, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lines = ["' benchmark sheet", "generic", 'tab name="Com Options"']
def check(n):
    return 'check caption="Setting %d" param=%xh index=1 print=C%03XVV' % (n, n % 4096, n % 4096)
if shape == "items":
    lines += ['page caption="Page"', 'group caption="Group"']
    lines += [check(n) for n in range(units)]
elif shape == "groups":
    lines.append('page caption="Page"')
    for n in range(units):
        lines += ['group caption="Group %d"' % n, check(n)]
elif shape == "pages":
    for n in range(units):
        lines += ['page caption="Page %d"' % n, 'group caption="Group"', check(n)]
elif shape == "combos":
    lines.append('page caption="Page"')
    for n in range(units):
        if n % 20 == 0:
            lines.append('group caption="Group %d"' % n)
        lines.append('combo caption="Combo %d" param=%xh name=c%d print=C%03XVV' % (n, n % 4096, n, n % 4096))
    for n in range(units):
        lines.append('comboitem combo=c%d item="On" index=1 print=C%03XVV' % (n, n % 4096))
with open(path, "wb") as out:
    out.write(("\r\n".join(lines) + "\r\n").encode())
PYTHON
  python3 scripts/sign-stylesheet.py "$3" > /dev/null
}

failed=0
printf '%-8s %12s %12s %10s\n' shape "us/unit@$small" "us/unit@$large" ratio
for shape in ${SHAPES:-items groups pages combos}; do
  declare -A perUnit=()
  for units in "$small" "$large"; do
    sheet="$work/$shape-$units.sss"
    make_sheet "$shape" "$units" "$sheet"
    seconds=$(QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$benchmark" "$sheet" 2> /dev/null)
    perUnit[$units]=$(python3 -c "print($seconds * 1e6 / $units)")
  done
  ratio=$(python3 -c "print(${perUnit[$large]} / max(${perUnit[$small]}, 1e-9))")
  printf '%-8s %12.1f %12.1f %10.2f\n' "$shape" "${perUnit[$small]}" "${perUnit[$large]}" "$ratio"
  if python3 -c "import sys; sys.exit(0 if $ratio <= 2.0 else 1)"; then :; else failed=1; fi
  unset perUnit
done
# The memory the tokenizer takes: a 20 MB sheet of one-letter words, the
# worst case of one token for every two bytes, against an almost empty one.
python3 - "$work/words.sss" <<'PYTHON'
import sys
line = "a " * 40 + "\r\n"
with open(sys.argv[1], "wb") as out:
    out.write((line * (20_000_000 // len(line))).encode())
PYTHON
printf "' empty\r\n" > "$work/empty.sss"
python3 scripts/sign-stylesheet.py "$work/words.sss" "$work/empty.sss" > /dev/null
peak() {
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" /usr/bin/time -f %M "$benchmark" "$1" 2>&1 > /dev/null | tail -1
}
words=$(peak "$work/words.sss")
empty=$(peak "$work/empty.sss")
size=$(stat -c %s "$work/words.sss")
python3 -c "print('tokenizer: %.1f bytes of memory per byte of sheet' % (($words - $empty) * 1024 / $size))"

exit "$failed"
