#!/usr/bin/env bash
# Checks the house style: every C and C++ source of the framework, the producers, the
# tests, the tools, the benchmarks, the fuzzers and the simulated camera library must be
# as clang-format leaves it (.clang-format, and tza_sim/.clang-format for the simulated
# library). Fails listing the files the formatter would change; `scripts/check_format.sh
# --fix` reformats them instead.
#
# Not checked: the GenTL standard's header GenTL_v1_6.h, which keeps the standard's
# layout, and the simulated library's C headers in tza_sim/include, whose comment columns
# are aligned by hand. Generated sources are written into the build folder only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
fi

# The formatter's output differs between its versions; the style is that of version 14.
formatter=clang-format
if command -v clang-format-14 >/dev/null 2>&1; then
  formatter=clang-format-14
fi

mapfile -t files < <(find gentl_core gentl_producers tests tools benchmarks fuzz tza_sim \
  -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) \
  ! -path gentl_core/runtime/GenTL_v1_6.h \
  ! -path 'tza_sim/include/*' \
  | LC_ALL=C sort)

if [ "$fix" = 1 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 "$formatter" -i --style=file
  echo "Formatted ${#files[@]} files."
  exit 0
fi

changed=()
for f in "${files[@]}"; do
  if ! "$formatter" --dry-run --Werror --style=file "$f" >/dev/null 2>&1; then
    changed+=("$f")
  fi
done
if [ ${#changed[@]} -ne 0 ]; then
  echo "The formatter ($("$formatter" --version)) would change these files:"
  printf '  %s\n' "${changed[@]}"
  echo "Run scripts/check_format.sh --fix, or clang-format -i on them."
  exit 1
fi
echo "House style: ${#files[@]} files as the formatter leaves them."
