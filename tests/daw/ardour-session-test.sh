#!/usr/bin/env bash
# A session in a real DAW, as a user makes it: in Ardour (its headless Lua session tool with the
# Dummy backend) the plug-in's fifth program is chosen from Ardour's list, set to Heavy, tone 0.8
# and 2x, the session saved and reopened. The reopened session must show those values, on channel
# A and on channel B, and choosing another program and back must show each program's own values.
#
# Usage: ardour-session-test.sh <folder holding the built .vst3 bundle> <ardour-session.lua>
# Exits 77 (skipped) when Ardour is not installed. Everything runs in a temporary HOME, so the
# user's own Ardour settings and plug-in cache are never read or written.
set -euo pipefail

if ! command -v ardour7-lua >/dev/null; then
    echo "SKIPPED: ardour7-lua (Debian package 'ardour') is not installed"
    exit 77
fi

bundleFolder=$(realpath "$1")
script=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/tarquel-ardour.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
export VST3_PATH="$bundleFolder"

# Ardour's own scanner indexes the bundle into Ardour's plug-in cache, as its plug-in manager does.
LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} timeout -k 10 120 \
    /usr/lib/ardour7/ardour-vst3-scanner -f -q "$bundleFolder"/*.vst3 </dev/null

# Ardour shows the choices by their step (distortionType 1 = Heavy, oversampling 1 = 2x).
export TARQUEL_SAVED_VALUES="distortionType=1,tone=0.8,oversampling=1,level=0.5"
export TARQUEL_OTHER_PROGRAM_VALUES="distortionType=0,tone=0.5,oversampling=0,level=0.5"

failed=0

# One step in a fresh Ardour process: no terminal, no stdin, bounded in time.
runStep() {
    local step=$1 log="$work/$1-$2.log"
    if ! TARQUEL_STEP=$step timeout -k 10 120 ardour7-lua "$script" </dev/null >"$log" 2>&1; then
        echo "ardour7-lua failed in step $step ($2)"
        failed=1
    fi
    grep '^TARQUEL-FAIL' "$log" | sed "s/^TARQUEL-FAIL/  $2, $step:/" || true
    if ! grep -q "^TARQUEL-DONE $step 0\$" "$log"; then
        echo "step $step ($2) did not pass; its output:"
        tail -n 40 "$log"
        failed=1
    fi
}

# Channel B made the active channel of every program, in the plug-in's state inside the saved
# session (base64 in the session file): the same number of bytes, so every length in Ardour's and
# the framework's framing of the state stays right.
activateChannelB() {
    local sessionFile=$1
    if [ "$(grep -c '<chunk>.*</chunk>' "$sessionFile")" != 1 ]; then
        echo "the session file holds no single plug-in state"
        failed=1
        return
    fi
    sed -n 's:.*<chunk>\(.*\)</chunk>.*:\1:p' "$sessionFile" | base64 -d >"$work/state"
    if ! grep -q 'activeChannel="0"' "$work/state"; then
        echo "the plug-in state names no active channel"
        failed=1
    fi
    LC_ALL=C sed -i 's/activeChannel="0"/activeChannel="1"/g' "$work/state"
    base64 -w0 "$work/state" >"$work/state.b64"
    awk -v file="$work/state.b64" 'BEGIN { getline encoded < file }
        /<chunk>.*<\/chunk>/ { sub(/<chunk>.*<\/chunk>/, "<chunk>" encoded "</chunk>") } { print }' \
        "$sessionFile" >"$work/session.ardour"
    mv "$work/session.ardour" "$sessionFile"
}

for channel in A B; do
    export TARQUEL_SESSION_DIR="$work/session-$channel"
    runStep create "channel $channel"
    if [ "$channel" = B ]; then
        activateChannelB "$TARQUEL_SESSION_DIR/reopen.ardour"
    fi
    runStep set "channel $channel"
    runStep check "channel $channel"
done

exit $failed
