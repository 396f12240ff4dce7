#!/usr/bin/env bash
# Builds the camera producer and the sample consumer, then streams from the first
# simulated camera through LyrTL.cti, as any GenTL consumer would:
#
#   scripts/run_main.sh              20 frames from the first camera found
#   scripts/run_main.sh --playback   records a stream file first, then plays it back
#
# The consumer runs in build/main_job, where it leaves the last depth frame as
# last_depth.pgm (16-bit) and last_depth_preview.pgm (8-bit).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

cmake -S . -B build/normal -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/normal -j 6 --target gentl_consumer lyr_producer tza_record
root="$(pwd)"
mkdir -p build/main_job
cd build/main_job
if [[ "${1:-}" == "--playback" ]]; then
  "$root/build/normal/tools/consumer/tza_record" recording.vlkstream 30
  exec "$root/build/normal/tools/consumer/gentl_consumer" "$root/build/normal/lib/LyrTL.cti" 20 --playback
fi
exec "$root/build/normal/tools/consumer/gentl_consumer" "$root/build/normal/lib/LyrTL.cti" 20 --frame-rate 25
