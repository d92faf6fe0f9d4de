#!/usr/bin/env bash
# Set-up, then start the launcher on the demo working directory (build/bin,
# where the programs sit beside StyleSheetFiles/, UserFiles/ and HelpFiles/).
# Only the programs and the library are built here, not the tests.
set -euo pipefail
cd "$(dirname "$0")/.."

# The programs are windows: without a display they cannot start at all.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run-demo.sh: no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it in a desktop session, over ssh -X, or under Xvfb: xvfb-run -a bash scripts/run-demo.sh" >&2
  exit 1
fi

bash scripts/setup.sh deliverables

cd build/bin
exec ./Kestrova
