#!/usr/bin/env bash
# Checks that every source is in a source list (scripts/check_source_lists.sh) and in the
# house style (scripts/check_format.sh), then builds and runs the whole test suite three
# times: a plain build, an AddressSanitizer + UndefinedBehaviorSanitizer build (with the
# fuzz targets) and a ThreadSanitizer build. Any unlisted source, file the formatter would
# change, failing test or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh
# First a source that no CMakeLists.txt names, or that the formatter would change, fails
# the run.
scripts/check_source_lists.sh
scripts/check_format.sh

jobs="${LYR_JOBS:-$(nproc)}"   # LYR_JOBS caps the build and test parallelism
only="${1:-all}"   # all | normal | asan | tsan

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:exitcode=66"

configure_build_test() {
  local name=$1; shift
  echo "=== ${name} build ==="
  cmake -S . -B "build/${name}" -G Ninja "$@" >/dev/null
  cmake --build "build/${name}" -j "${jobs}"
  echo "=== ${name} tests ==="
  (cd "build/${name}" && ctest -j "${jobs}" --output-on-failure --timeout 600)
}

if [ "$only" = all ] || [ "$only" = normal ]; then
  configure_build_test normal -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$only" = all ] || [ "$only" = asan ]; then
  configure_build_test asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLYR_SANITIZER=address -DLYR_BUILD_FUZZERS=ON -DLYR_BUILD_BENCHMARKS=OFF
fi
if [ "$only" = all ] || [ "$only" = tsan ]; then
  configure_build_test tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLYR_SANITIZER=thread -DLYR_BUILD_BENCHMARKS=OFF
fi
echo "All test runs passed."
