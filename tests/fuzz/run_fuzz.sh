#!/usr/bin/env bash
# One fuzz target of the fuzz build for a bounded time, from a copy of its
# seed corpus (the fuzzer adds the inputs it finds to the corpus it is
# given): the soak form of fuzzing (ctest -L fuzz in the fuzz build).
#
#   run_fuzz.sh TARGET SEEDS SECONDS    (FUZZ_SECONDS in the environment wins)
set -u
target=${1:?fuzz target}
seeds=${2:?seed corpus folder}
seconds=${FUZZ_SECONDS:-${3:?seconds}}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
[ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
exit "${PIPESTATUS[0]}"
