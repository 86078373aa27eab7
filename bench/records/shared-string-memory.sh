#!/usr/bin/env bash
# Peak memory of decoding patient lists whose patients' texts all refer to one string record of
# 100,000 bytes (100 and 1,000 patients): in the decoder (orvane_records_bench's
# DecodeSharedString, the process's high-water mark) and through `orvane-nrbf decode`
# (/usr/bin/time's maximum resident set size, its JSON output discarded).
#
#   bench/records/shared-string-memory.sh [BUILD_FOLDER]     (default: build/bench-records, -O2)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench-records}

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DORVANE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target orvane_records_bench orvane-nrbf >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ORVANE_BENCH_WRITE_SHARED="$work" "$build/bench/orvane_records_bench" --benchmark_filter='^DecodeSharedString'
for patients in 100 1000; do
  /usr/bin/time -f '%M' -o "$work/rss" "$build/tools/nrbf/orvane-nrbf" decode --as CharactersToLoad \
    "$work/shared-string-$patients.bin" >/dev/null
  echo "orvane-nrbf decode, $patients patients: peak resident $(($(cat "$work/rss") / 1024)) MB"
done
