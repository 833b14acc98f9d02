#!/usr/bin/env bash
# The real program in a virtual X display with a window manager, ended the way a user ends it:
#   menu      File > Exit, typed through the menu keys (Alt+F, X)
#   closebox  Alt+F4 on the main window, which the window manager turns into a close request
# The process must end soon with status 0, and the settings file must hold what
# the run left: the recent file opened on the command line and the main window's placement.
#
# Usage: exit_in_x_display_test.sh PROGRAM menu|closebox
# Needs xvfb-run, openbox and xdotool; starts its own display.
set -u

program=$1
way=$2

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for tool in xvfb-run openbox xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian packages xvfb, openbox, xdotool)"
done

if [[ -z "${QV_IN_DISPLAY:-}" ]]; then
    QV_IN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
wm_pid=
app_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}

export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

openbox --startup "touch $work/wm-ready" >"$work/wm.log" 2>&1 &
wm_pid=$!
wait_for 20 test -e "$work/wm-ready" || fail "the window manager did not start"

script="$work/Tree.qvrb"
printf 'camera { position 0, 0, -5; }\n' >"$script"

"$program" "$script" >"$work/out.txt" 2>&1 &
app_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app_pid" --name '^Quorvane' | head -1)
[[ -n "$window" ]] || fail "no main window appeared"
xdotool windowactivate --sync "$window" || fail "the main window could not be activated"
# Let the window settle before typing into it.
sleep 1

case "$way" in
menu)
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    xdotool key x
    ;;
closebox)
    xdotool key --clearmodifiers alt+F4
    ;;
*)
    fail "unknown way to exit: $way"
    ;;
esac

# A generous limit: a busy machine may take its time to save and close.
if ! wait_for 60 bash -c "! kill -0 $app_pid 2>/dev/null"; then
    if xdotool search --onlyvisible --pid "$app_pid" --name '^Quorvane' >/dev/null; then
        fail "the main window is still shown 60 s after the exit was asked for"
    fi
    fail "the program still runs, without a window, 60 s after the exit was asked for"
fi
wait "$app_pid"
status=$?
app_pid=
[[ $status -eq 0 ]] || { cat "$work/out.txt" >&2; fail "exit status $status"; }

settings="$XDG_CONFIG_HOME/Quorvane/Quorvane v1.7.6.conf"
[[ -f "$settings" ]] || fail "no settings file at $settings"
grep -qF "File1=$script" "$settings" || { cat "$settings" >&2; fail "the recent files were not saved"; }
grep -q '^Main%20Window=' "$settings" || { cat "$settings" >&2; fail "the window placement was not saved"; }
echo "ok: $way ended the program with status 0 and saved the settings"
