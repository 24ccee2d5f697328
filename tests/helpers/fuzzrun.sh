#!/bin/sh
# Runs one fuzz target for a few seconds: fuzzrun.sh <target> <seed corpus> <work folder> <seconds>
# New inputs go to the work folder (the seed corpus is only read); a crash leaves its input there.
# The target's temporary folder (TMPDIR) is in the work folder too: what a crash keeps the target
# from removing stays there, and goes with the next run.
set -e
target=$1 seeds=$2 work=$3 secs=$4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/tmp"
TMPDIR=$(cd "$work/tmp" && pwd)
export TMPDIR
exec "$target" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
  -artifact_prefix="$work/" "$work/corpus" "$seeds"
