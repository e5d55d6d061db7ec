#!/bin/sh
# with-window-manager.sh COMMAND...: runs COMMAND on the X display in
# $DISPLAY under openbox, as a desktop frames and places windows, and exits
# with COMMAND's status.
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
# Ready once it has announced itself on the root window (at most 10 s).
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ]; then
        echo "openbox did not start" >&2
        break
    fi
    sleep 0.05
done
"$@"
status=$?
kill "$manager" 2>/dev/null
wait "$manager" 2>/dev/null
exit "$status"
