#!/usr/bin/env bash
# Fuzzes the readers of outside input: builds the fuzz targets into
# build-fuzz/ (clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer; set-up installs clang when it is missing), then
# runs every target at once for SECONDS seconds each (60 unless given).
# --no-build skips the build, for a caller that has just built them
# (scripts/test.sh builds them before its tests start), --build-only
# builds them and runs nothing.
#
#   bash scripts/fuzz.sh [--no-build | --build-only] [SECONDS]
#
# Each target starts from its seeds (tests/fuzz/seeds/, samples/,
# tests/data/) and the inputs earlier runs kept in build-fuzz/corpus/. Its
# log is build-fuzz/logs/<target>.log. An input that crashed a target, broke
# one of its checks or ran too long is written to build-fuzz/findings/; the
# script names it, shows the report from the target's log and exits with 1.
# Run a target on one input again with: build-fuzz/bin/<target> <input>
set -euo pipefail
cd "$(dirname "$0")/.."

build_first=true
run=true
case "${1:-}" in
  --no-build)
    build_first=false
    shift
    ;;
  --build-only)
    run=false
    shift
    ;;
esac
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/fuzz.sh [--no-build | --build-only] [SECONDS]" >&2
  exit 2
fi

# Target, then its seed folders.
targets=(
  "StyleSheetFuzzer samples/StyleSheetFiles"
  "ConfigFileFuzzer samples/UserFiles tests/data/files tests/fuzz/seeds/ConfigFileFuzzer"
  "SpciLinkFuzzer tests/fuzz/seeds/SpciLinkFuzzer"
  "ADFBlockFuzzer tests/fuzz/seeds/ADFBlockFuzzer"
  "StandardInterfacesFuzzer tests/fuzz/seeds/StandardInterfacesFuzzer"
  "Code128Fuzzer tests/fuzz/seeds/Code128Fuzzer"
  "WriteLinkFuzzer tests/fuzz/seeds/WriteLinkFuzzer"
)

build=build-fuzz
mkdir -p "$build/logs"
if $build_first; then
  # The build takes minutes the first time; its output goes to the log, and
  # only the packages installed and each part built show how far it is.
  names=()
  for entry in "${targets[@]}"; do
    names+=("${entry%% *}")
  done
  echo "fuzz.sh: building the fuzz targets into $build/ with clang: ${names[*]}"
  echo "fuzz.sh: a line for each part built; the whole output is in $build/logs/build.log"
  if ! bash scripts/setup.sh --fuzz 2>&1 | tee "$build/logs/build.log" |
    { grep --line-buffered -E '^(Installing: |setup\.sh: )|Built target ' || true; }; then
    tail -n 40 "$build/logs/build.log"
    echo "fuzz.sh: the build of the fuzz targets failed" >&2
    exit 1
  fi
fi
if ! $run; then
  exit 0
fi

findings="$build/findings"
mkdir -p "$findings"
# Findings of earlier runs stay; this run names only its own.
started="$build/logs/started"
touch "$started"
# An UndefinedBehaviorSanitizer report shows the stack of the fault (the
# build makes every report end the target).
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

echo "fuzz.sh: running ${#targets[@]} targets for $seconds s each, at once"
pids=()
for entry in "${targets[@]}"; do
  read -r target seeds <<< "$entry"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$findings/$target-")
  dictionary="tests/fuzz/dictionaries/$target.dict"
  if [ -f "$dictionary" ]; then
    options+=(-dict="$dictionary")
  fi
  # New inputs go to the first folder; the seed folders are only read.
  # shellcheck disable=SC2086
  "$build/bin/$target" "${options[@]}" "$corpus" $seeds > "$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  read -r target _ <<< "${targets[$i]}"
  log="$build/logs/$target.log"
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log")
    echo "fuzz.sh: $target: ${runs:-?} inputs, nothing found"
    continue
  fi
  failed=1
  echo
  echo "fuzz.sh: $target FOUND A FAULT (log: $log); its report:"
  # From the report of the fault on, without the sanitizer's map of the
  # memory around it and libFuzzer's statistics.
  awk '/property broken|ERROR: |runtime error|ALARM/ {show = 1} show' "$log" |
    sed -e '/^Shadow bytes around/,/^==[0-9]*==ABORTING/d' -e '/^stat::/d' | head -n 60
  find "$findings" -name "$target-*" -newer "$started" | while read -r input; do
    echo "fuzz.sh: the input is $input (again: $build/bin/$target $input)"
  done
done
exit "$failed"
