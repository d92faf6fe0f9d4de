#!/usr/bin/env bash
# Build time of the settings pages against the size of the style sheet.
#
# Three shapes used to grow with the square of their size: items in one
# group, groups on one page, and combos (with one item each, twenty to a
# group). For each it builds a sheet of SMALL and one of LARGE units and
# compares the time per unit; the build is linear when the large sheet's
# time per unit is within twice the small one's. Exits 1 when a shape is
# not.
#
# Pages under one tab are reported at 100 and 1,000 pages, the most a real
# style sheet comes near, without a linearity check: the settings tabs are
# Qt's tab widgets, whose tab bar lays out all its tabs again for every tab
# added, so beyond that the time per page grows with the number of pages.
#
# Then it reports the memory that reading a large sheet of short words takes,
# per byte of the sheet (measured with GNU time, Debian package time).
#
# Usage: scripts/benchmark-build.sh [SMALL [LARGE]]   (default 1000 50000);
# SHAPES="items groups" picks shapes (items, groups, combos, pages).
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

# Prints the seconds a build of a sheet of the shape with the units takes.
build_seconds() {
  local sheet="$work/$1-$2.sss"
  make_sheet "$1" "$2" "$sheet"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$benchmark" "$sheet" 2> /dev/null
}

shapes=${SHAPES:-items groups combos pages}
failed=0
printf '%-8s %12s %12s %10s\n' shape "us/unit@$small" "us/unit@$large" ratio
for shape in $shapes; do
  [ "$shape" = pages ] && continue
  small_seconds=$(build_seconds "$shape" "$small")
  large_seconds=$(build_seconds "$shape" "$large")
  read -r small_unit large_unit ratio < <(python3 -c "
s, l = $small_seconds * 1e6 / $small, $large_seconds * 1e6 / $large
print(s, l, l / max(s, 1e-9))")
  printf '%-8s %12.1f %12.1f %10.2f\n' "$shape" "$small_unit" "$large_unit" "$ratio"
  if python3 -c "import sys; sys.exit(0 if $ratio <= 2.0 else 1)"; then :; else failed=1; fi
done

case " $shapes " in
*" pages "*)
  hundred=$(build_seconds pages 100)
  thousand=$(build_seconds pages 1000)
  python3 - "$hundred" "$thousand" <<'PYTHON'
import sys
hundred, thousand = float(sys.argv[1]), float(sys.argv[2])
print("pages    %.3f s for 100 pages under one tab, %.3f s for 1,000 (%.0f and %.0f us a page)"
      % (hundred, thousand, hundred * 1e4, thousand * 1e3))
print("         beyond that Qt's tab bar, which lays out all its tabs again for each tab added,")
print("         makes the time per page grow with the number of pages (not checked)")
PYTHON
  ;;
esac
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
