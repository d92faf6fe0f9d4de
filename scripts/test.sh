#!/usr/bin/env bash
# Set-up as for a run, then every test, headless.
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

jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
