#!/usr/bin/env bash
# Builds the producer and the consumer tool, then runs the consumer against the producer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

cmake -S . -B build/normal -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/normal -j "$(nproc)" --target gentl_consumer test_producer
# The test producer stands in for a camera producer: a free-running device, a frame
# every 50 ms.
TEST_PRODUCER_DEMO_FRAME_MS=50 \
  exec build/normal/tools/consumer/gentl_consumer "$(pwd)/build/normal/lib/TestProducer.cti" 20
