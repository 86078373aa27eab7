#!/usr/bin/env bash
# Decodes the same patient-list payloads with our codec and with Mono's binary formatter, in one
# run on this machine, and prints the time per decode and the ratio.
#
#   bench/records/compare-mono.sh [BUILD_FOLDER]     (default: build/bench-records, -O2)
#
# Both sides decode the same bytes: the two-patient fixture and a 1,000-patient payload that
# Mono's formatter writes. Our side is measured twice: as is, and with the C library asked to keep
# freed memory (as a running program's heap and Mono's garbage-collected heap do), because a
# tight decode-and-free loop otherwise makes glibc hand the pages back to the kernel every time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench-records}
fixture=$root/tests/records/fixtures/two_patients_capacity4.bin

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DORVANE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target orvane_records_bench >/dev/null 2>&1 || cmake --build "$build" --target orvane_records_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mcs -nologo -optimize+ -warnaserror -out:"$work/ScenarioRecords.exe" \
  "$root/tests/interop/Records.cs" "$root/bench/records/MonoDecodeBench.cs"
mono "$work/ScenarioRecords.exe" write-thousand "$work/thousand.bin"

# "FILE MICROSECONDS" per line.
mono_times=$(mono "$work/ScenarioRecords.exe" decode "$fixture" "$work/thousand.bin")
mono_two=$(echo "$mono_times" | sed -n 1p | awk '{print $2}')
mono_thousand=$(echo "$mono_times" | sed -n 2p | awk '{print $2}')

# Microseconds per decode of one benchmark from Google Benchmark's CSV output.
ours() {
  ORVANE_BENCH_THOUSAND_PAYLOAD="$work/thousand.bin" "$build/bench/orvane_records_bench" \
    --benchmark_filter='^Decode(Two|Thousand)Patients$' --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk -F, -v name="\"$1_median\"" '$1 == name { t = $3; u = $5; gsub(/"/, "", u);
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; print t }'
}
two=$(ours DecodeTwoPatients)
thousand=$(ours DecodeThousandPatients)
export GLIBC_TUNABLES=glibc.malloc.trim_threshold=1073741824:glibc.malloc.mmap_threshold=33554432
warm_two=$(ours DecodeTwoPatients)
warm_thousand=$(ours DecodeThousandPatients)
unset GLIBC_TUNABLES

row() { awk -v n="$1" -v m="$2" -v o="$3" -v w="$4" -v t="$5" \
  'BEGIN { printf "%-22s %12.2f %12.2f %8.1fx %14.2f %8.1fx   (target %sx)\n", n, m, o, m / o, w, m / w, t }'; }
printf "%-22s %12s %12s %9s %14s %9s\n" "payload" "Mono µs" "ours µs" "ratio" "ours, kept µs" "ratio"
row "two patients" "$mono_two" "$two" "$warm_two" 20
row "1,000 patients" "$mono_thousand" "$thousand" "$warm_thousand" 50
