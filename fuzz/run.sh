#!/usr/bin/env bash
# Builds the snapshot, SZX, RZX and tape fuzzers with clang and runs each for the given seconds
# (default 60; 0 only builds). The corpora grow in build-fuzz/corpus, build-fuzz/szx-corpus,
# build-fuzz/rzx-corpus and build-fuzz/tape-corpus from seeds written by the emulator and the
# file builders of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! command -v clang++ >/dev/null; then
  echo "The fuzzer needs clang: sudo apt-get install -y clang" >&2
  exit 1
fi
out="$root/build-fuzz"
cmake -S "$root/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -j "${JOBS:-8}"
[ "$seconds" -gt 0 ] || exit 0
mkdir -p "$out/corpus" "$out/artifacts"
[ -n "$(ls -A "$out/corpus")" ] || "$out/make_seeds" "$out/corpus"
"$out/snapshot_fuzzer" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=4096 \
  -artifact_prefix="$out/artifacts/" "$out/corpus"
mkdir -p "$out/szx-corpus"
[ -n "$(ls -A "$out/szx-corpus")" ] || "$out/make_szx_seeds" "$out/szx-corpus"
"$out/szx_fuzzer" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=4096 \
  -artifact_prefix="$out/artifacts/" "$out/szx-corpus"
mkdir -p "$out/tape-corpus"
[ -n "$(ls -A "$out/tape-corpus")" ] || "$out/make_tape_seeds" "$out/tape-corpus"
"$out/tape_fuzzer" -max_total_time="$seconds" -max_len=100000 -rss_limit_mb=4096 \
  -artifact_prefix="$out/artifacts/" "$out/tape-corpus"
mkdir -p "$out/rzx-corpus"
[ -n "$(ls -A "$out/rzx-corpus")" ] || "$out/make_rzx_seeds" "$out/rzx-corpus"
"$out/rzx_fuzzer" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=4096 \
  -artifact_prefix="$out/artifacts/" "$out/rzx-corpus"
