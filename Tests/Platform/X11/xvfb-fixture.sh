#!/bin/sh
# Starts or stops the virtual X server the display tests share.
#   xvfb-fixture.sh start STATE_DIR   starts Xvfb on a free display (24-bit screen) and writes
#                                     the display name to STATE_DIR/display once it accepts clients
#   xvfb-fixture.sh start-wm STATE_DIR  the same, then a window manager (openbox) on it, as a
#                                     user's desktop has one
#   xvfb-fixture.sh stop STATE_DIR    ends the server (and window manager) started there
set -eu
action=$1
state=$2
case "$action" in
start|start-wm)
    mkdir -p "$state"
    rm -f "$state/display" "$state/pid" "$state/number"
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "Xvfb is not installed (bash scripts/install-deps.sh)" >&2
        exit 1
    fi
    # -displayfd picks a free display and writes its number once the server listens. The server
    # leaves our pipes alone so that ctest does not wait for it.
    # VELMOR_XVFB_SCREEN: another screen size, for a program that opens windows larger than it.
    setsid Xvfb -displayfd 3 -screen 0 "${VELMOR_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$state/number" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    tries=0
    while ! grep -q '[0-9]' "$state/number" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -gt 200 ] || ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$state/xvfb.log" >&2
            exit 1
        fi
        sleep 0.05
    done
    echo ":$(tr -dc 0-9 <"$state/number")" >"$state/display"
    echo "Xvfb on $(cat "$state/display")"
    if [ "$action" = start-wm ]; then
        if ! command -v openbox >/dev/null 2>&1; then
            echo "openbox is not installed (bash scripts/install-deps.sh)" >&2
            exit 1
        fi
        # The tests wait until it announces itself on the root window.
        DISPLAY=$(cat "$state/display") setsid openbox --sm-disable </dev/null >"$state/openbox.log" 2>&1 &
        echo $! >"$state/wm.pid"
        echo "openbox on $(cat "$state/display")"
    fi
    ;;
stop)
    if [ -f "$state/wm.pid" ]; then
        kill "$(cat "$state/wm.pid")" 2>/dev/null || true
        rm -f "$state/wm.pid"
    fi
    if [ -f "$state/pid" ]; then
        kill "$(cat "$state/pid")" 2>/dev/null || true
        rm -f "$state/pid" "$state/display" "$state/number"
    fi
    ;;
*)
    echo "usage: $0 start|start-wm|stop STATE_DIR" >&2
    exit 2
    ;;
esac
