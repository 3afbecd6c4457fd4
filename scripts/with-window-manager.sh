#!/usr/bin/env bash
# Runs a command with a window manager on the X display, as on every desktop: the editor tests
# that play real pointer and key events then meet the focus changes, reparenting and placement
# users meet. A display that has none gets openbox for the length of the command.
#   xvfb-run -a -s "-screen 0 1024x768x24" scripts/with-window-manager.sh ctest --output-on-failure
# The command sees TARQUEL_WINDOW_MANAGER=required: the real-key tests then fail on a display
# without a window manager instead of passing there.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 command [arguments...]" >&2
    exit 2
fi
: "${DISPLAY:?no X display: run this under xvfb-run or on a desktop}"

# A window manager announces itself with a window on the root's _NET_SUPPORTING_WM_CHECK that
# names itself in the same property; a property left by one that has gone names no such window.
window_manager_runs() {
    local check
    check=$(xprop -root -notype 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null) || return 1
    check=${check##* }
    [[ $check == 0x* ]] || return 1
    [ "$(xprop -id "$check" -notype 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '{ print $NF }')" = "$check" ]
}

wm_pid=""
wm_log=""
stop_window_manager() {
    if [ -n "$wm_pid" ]; then
        kill "$wm_pid" 2>/dev/null || true
        wait "$wm_pid" 2>/dev/null || true
    fi
    [ -z "$wm_log" ] || rm -f "$wm_log"
}

if ! window_manager_runs; then
    command -v openbox >/dev/null || { echo "openbox is not installed (scripts/install-dependencies.sh tests)" >&2; exit 1; }
    trap stop_window_manager EXIT
    # Its messages (Debian's menu file missing, and the like) are shown only when it fails.
    wm_log=$(mktemp)
    openbox --sm-disable >"$wm_log" 2>&1 &
    wm_pid=$!

    # openbox sets the property once it manages the screen; the limit only bounds a fault.
    deadline=$((SECONDS + 30))
    until window_manager_runs; do
        if ! kill -0 "$wm_pid" 2>/dev/null; then
            echo "openbox ended before it managed the display $DISPLAY:" >&2
            cat "$wm_log" >&2
            exit 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "openbox did not take the display $DISPLAY within 30 s:" >&2
            cat "$wm_log" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

export TARQUEL_WINDOW_MANAGER=required
status=0
"$@" || status=$?
exit "$status"
