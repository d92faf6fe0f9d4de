#!/usr/bin/env bash
# Set-up as for a run, then every test, headless, and beside them a short
# fuzzing run of the readers of outside input (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Every tracked C++ file stands in the style that .clang-format states.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' ':(exclude)build*/**' | xargs -0 -r clang-format --dry-run -Werror
else
  find . \( -path './build*' -prune \) -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 -r clang-format --dry-run -Werror
fi

export QT_QPA_PLATFORM=offscreen
# One locale for every run, whatever the machine's: texts, sorting and
# number formats in the tests do not change with the user's settings.
export LANG=C.UTF-8
export LC_ALL=C.UTF-8
# The tests' single-instance locks and sockets stay out of the user's own.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$runtime/config"

# Test names are plain ASCII, so that the test log stays text.
if ctest --test-dir build -N | LC_ALL=C grep -n '[^[:print:][:space:]]'; then
  echo "test.sh: the test names above are not plain ASCII" >&2
  exit 1
fi

# While the tests run, the readers of outside input are fuzzed briefly
# (20 s a target, with AddressSanitizer and UndefinedBehaviorSanitizer): a
# fault a change brings into a reader fails the run like a failing test.
# The fuzz targets are built first, once, so that their build does not slow
# the tests down; the report waits until the tests are done, so the two logs
# do not mix.
if ! bash scripts/fuzz.sh --build-only; then
  echo "test.sh: the build of the fuzz targets failed" >&2
  exit 1
fi
fuzz_report="$runtime/fuzz.txt"
bash scripts/fuzz.sh --no-build 20 > "$fuzz_report" 2>&1 &
fuzz_pid=$!

jobs=$(nproc 2>/dev/null || echo 2)
tests_status=0
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300 || tests_status=$?

fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
echo
echo "Fuzzing the readers of outside input:"
cat "$fuzz_report"
if [ "$tests_status" -ne 0 ]; then
  echo "test.sh: the tests failed" >&2
fi
if [ "$fuzz_status" -ne 0 ]; then
  echo "test.sh: fuzzing found a fault in a reader (see above)" >&2
fi
if [ "$tests_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ]; then
  exit 1
fi
