#!/usr/bin/env bash
# The link at the wire's pace. Starts the test support's scanner simulator
# as the demo product's scanner, paced as a 9600-baud line (ten bits a byte),
# writes the demo configuration (samples/UserFiles/CheckoutLanes.dat) to it
# through the write cycle and reads it back through the read cycle, on the
# termios driver over a pseudo-terminal, with the scheme of multipacketing
# that the demo style sheet (samples/StyleSheetFiles/SarnetLX40.sss) asks
# for. For each cycle it prints the bytes exchanged, the seconds from the
# first byte to the last, and their ratio to the line time of those bytes
# plus the step pauses of the cycle between them.
#
# Usage: scripts/benchmark-link.sh [RUNS]   (default 5). Each run starts a
# fresh simulator. At the end it prints the best and the median ratio of
# each cycle, and exits 1 when a best ratio is above 1.05. Run it on an idle
# machine: a busy one adds its own delays.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
config=samples/UserFiles/CheckoutLanes.dat
sheet=samples/StyleSheetFiles/SarnetLX40.sss
goal=1.05

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target LinkBenchmark ScannerSimulator > /dev/null
bin=build/tests/bin

scheme=()
if tr -d '\r' < "$sheet" | grep -qix 'newmultipacketing'; then
  scheme=(--new-multipacketing)
fi

work=$(mktemp -d)
simulator=
stop_simulator() {
  if [ -n "$simulator" ]; then
    kill "$simulator" 2> /dev/null || true
    wait "$simulator" 2> /dev/null || true
    simulator=
  fi
}
trap 'stop_simulator; rm -rf "$work"' EXIT

results="$work/results"
: > "$results"
for run in $(seq 1 "$runs"); do
  # The demo product's scanner: revision SLX40, variants A, A and B.
  exec 3< <(exec "$bin/ScannerSimulator" --pace 9600 --revision SLX40 --variant AAB \
    --state "$work/scanner-$run.state" "${scheme[@]}")
  simulator=$!
  if ! read -r device <&3; then
    echo "The simulator did not start." >&2
    exit 1
  fi
  if ! QUILLET_COM1=$device "$bin/LinkBenchmark" "$config" "$work/Quillet-$run.log" "${scheme[@]}" > "$work/run"; then
    cat "$work/run"
    echo "Run $run failed; its log:" >&2
    cat "$work/Quillet-$run.log" >&2
    exit 1
  fi
  exec 3<&-
  stop_simulator
  sed "s/^/run=$run /" "$work/run" >> "$results"
done

python3 - "$results" "$goal" <<'PYTHON'
import statistics, sys
rows = []
for line in open(sys.argv[1]):
    fields = dict(item.split("=") for item in line.split() if "=" in item)
    fields["cycle"] = line.split()[1]
    rows.append(fields)
goal = float(sys.argv[2])
print("%-4s %-6s %6s %10s %10s %8s %7s" % ("run", "cycle", "bytes", "first-last", "line time", "pauses", "ratio"))
for row in rows:
    print("%-4s %-6s %6s %9.3fs %9.3fs %7.3fs %7.3f" % (row["run"], row["cycle"], row["bytes"], float(row["elapsed"]),
                                                      float(row["line"]), float(row["pauses"]), float(row["ratio"])))
failed = False
for cycle in ("write", "read"):
    ratios = [float(row["ratio"]) for row in rows if row["cycle"] == cycle]
    best, median = min(ratios), statistics.median(ratios)
    print("%s: best %.3f, median %.3f (goal at most %.2f)" % (cycle, best, median, goal))
    failed = failed or best > goal
sys.exit(1 if failed else 0)
PYTHON
