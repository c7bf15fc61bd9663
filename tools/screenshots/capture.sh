#!/usr/bin/env bash
# capture.sh PROGRAM OUTDIR SAMPLEDIR: runs the screenshot program on a virtual X display.
set -u
program=$1
outdir=$2
samples=$3
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: no screenshots taken (apt-get install xvfb)"
  exit 0
fi
if ! xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
  echo "Xvfb cannot start here: no screenshots taken"
  exit 0
fi
mkdir -p "$outdir"
unset QT_QPA_PLATFORM
# The program's profile and caches stay in the output folder.
export XDG_CONFIG_HOME="$outdir/config" XDG_CACHE_HOME="$outdir/cache"
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$outdir" "$samples"
