#!/usr/bin/env bash
# Every C and C++ source file is built only when a CMakeLists.txt names it (the build lists
# its sources instead of globbing them): fails listing each .c and .cpp file of the
# framework, the producers, the tests, the tools, the benchmarks, the fuzzers and the
# simulated camera library that no CMakeLists.txt of its folder or of a folder above it
# names.
set -euo pipefail
cd "$(dirname "$0")/.."

unlisted=()
while IFS= read -r f; do
  name=$(basename "$f")
  dir=$(dirname "$f")
  found=0
  while :; do
    # The name as a word of its own: after a blank, a slash or a parenthesis.
    if [ -f "$dir/CMakeLists.txt" ] && grep -qE "(^|[[:space:]/(])${name//./\\.}([[:space:])]|$)" "$dir/CMakeLists.txt"; then
      found=1
      break
    fi
    [ "$dir" = . ] && break
    dir=$(dirname "$dir")
  done
  [ "$found" = 1 ] || unlisted+=("$f")
done < <(find gentl_core gentl_producers tests tools benchmarks fuzz tza_sim -type f \
           \( -name '*.c' -o -name '*.cpp' \) | LC_ALL=C sort)

if [ ${#unlisted[@]} -ne 0 ]; then
  echo "No CMakeLists.txt names these sources, so nothing builds them:"
  printf '  %s\n' "${unlisted[@]}"
  exit 1
fi
echo "Source lists: every source is named in a CMakeLists.txt."
