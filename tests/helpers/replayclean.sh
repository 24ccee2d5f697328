#!/bin/sh
# Replays a seed corpus through a fuzz target with a temporary folder of its own:
#   replayclean.sh <replayer> <seed corpus> <temporary folder>
# The folder is made empty and given as TMPDIR; the run fails when the replay fails or leaves
# anything in it. The folder goes in every case.
replayer=$1 seeds=$2 tmp=$3
rm -rf "$tmp"
mkdir -p "$tmp" || exit 2
TMPDIR=$tmp "$replayer" "$seeds"
rc=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
if [ "$rc" -ne 0 ]; then exit "$rc"; fi
if [ -n "$left" ]; then
  echo "$replayer left in the temporary folder:" $left >&2
  exit 1
fi
