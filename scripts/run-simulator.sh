#!/usr/bin/env bash
# Tries Communicate without a scanner: starts the test support's scanner
# simulator on a pseudo-terminal, playing the demo product's scanner
# (revision SLX40, variants A, A and B, new multipacketing), and prints the
# QUILLET_COM1=... line to start the program with. The simulator keeps its
# parameters in build/scanner-simulator.state across restarts. Further
# arguments go to the simulator (e.g. --max-packet-size 40). Ctrl+C stops it.
# For trying how a write copes with a faulty scanner or line:
#   --answer-twice MS        every one-packet answer to a Param Send comes
#                            again MS ms after it went out
#   --copy-after-next        with --answer-twice, each copy comes MS ms after
#                            the scanner's next packet instead, held back on
#                            the line past the next answer (also past a
#                            CMD_NAK that makes the write send its message
#                            again)
#   --empty-chunk-answers    a chunk of a block that more of it follows is
#                            answered with a Param Send listing nothing
#   --nak-once N             the N-th Param Send the simulator receives since
#                            it started (every data packet of a write in
#                            several packets counts, not writes) is answered
#                            CMD_NAK 6 once, so the write tries it again
#   --answers-in-order       a packet that comes while an answer in several
#                            packets is under way is answered after it, also
#                            when it asks again for a packet still to be
#                            answered; by default such a packet replaces the
#                            answer (the host gave it up), any other waits
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/tests/bin/ScannerSimulator ]; then
  echo "run-simulator.sh: the scanner simulator is not built yet; building it and the programs first" \
    "(about two minutes on an idle machine, longer on a busy one), then the device to use is printed." >&2
  bash scripts/setup.sh ScannerSimulator deliverables
fi

exec 3< <(exec build/tests/bin/ScannerSimulator --state build/scanner-simulator.state \
  --revision SLX40 --variant AAB --new-multipacketing "$@")
simulator=$!
trap 'kill "$simulator" 2>/dev/null || true' EXIT INT TERM
if ! read -r device <&3; then
  echo "The simulator did not start." >&2
  exit 1
fi
echo "QUILLET_COM1=$device"
echo "In another terminal, from build/bin:" >&2
echo "  QUILLET_COM1=$device ./QuilletS.exe '\"Pellwick Sarnet LX-40\" \"SarnetLX40.sss\"'" >&2
echo "then Tools > Communicate with COM 1. Ctrl+C here stops the simulator." >&2
wait "$simulator"
