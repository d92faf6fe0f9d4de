#!/usr/bin/env bash
# Set-up, then start the program on the demo working directory (build/bin,
# where the programs sit beside StyleSheetFiles/, UserFiles/ and HelpFiles/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cd build/bin
if [ -x ./Kestrova ]; then
  exec ./Kestrova
fi
exec ./QuilletS.exe '"Pellwick Sarnet LX-40" "SarnetLX40.sss"'
