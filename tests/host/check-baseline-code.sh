#!/usr/bin/env bash
# The plug-in must load and run on any 64-bit PC. AVX (VEX-encoded) instructions may only be in
# the AVX pipeline, which runs after a run-time check; anywhere else they would crash a processor
# without AVX. Usage: check-baseline-code.sh <plug-in shared object>
#
# The disassembly (hundreds of megabytes for a sanitizer build) streams through awk, which reads
# it to the end; the short lists after it are captured into variables and examined with shell
# tests. No pipeline ends in a reader that may stop early, so no producer can die of SIGPIPE
# under pipefail.
set -euo pipefail
binary="$1"

vexFunctions=$(objdump -d --no-show-raw-insn -C "$binary" |
               awk '/^[0-9a-f]+ <.*>:$/ { fn = $0; next }
                    /\tv[a-z0-9]+[ \t]/ && !(fn in seen) { seen[fn]; print fn }' | sort -u)

offenders=$(grep -Ev 'Quad|oversampling::avx' <<< "$vexFunctions" || true)
if [ -n "$offenders" ]; then
    echo "AVX instructions outside the AVX pipeline:"
    sed -n '1,20p' <<< "$offenders"
    exit 1
fi

# The check means nothing if the AVX pipeline is not in the binary at all.
if [[ "$vexFunctions" != *"oversampling::avx"* ]]; then
    echo "the AVX pipeline is missing from $binary"
    exit 1
fi
echo "baseline code only, AVX confined to the AVX pipeline"
