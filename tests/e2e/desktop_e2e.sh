#!/bin/bash
# The desktop program end to end, driven as a user drives it in an X display:
# start it, build the first sample, save the picture as PNG, switch to Russian
# through Options, find a menu title and the buttons of Qt's own dialogs in
# Russian, and exit. The display has a window manager, as a desktop has, which
# gives the keyboard back to the main window when a dialog closes. Keys and
# clicks go through the X server (xdotool); texts
# are read off screenshots (screen_probe), which stay behind as artefacts.
#
#   desktop_e2e.sh PROGRAM SCREEN_PROBE ARTEFACT_FOLDER
set -euo pipefail

if [[ -z "${QV_E2E_DISPLAY:-}" ]]; then
    for tool in xvfb-run openbox xdotool; do
        command -v "$tool" >/dev/null || { echo "desktop_e2e: $tool is missing (Debian packages xvfb, openbox, xdotool)" >&2; exit 1; }
    done
    exec xvfb-run -a -s "-screen 0 1280x1024x24" env QV_E2E_DISPLAY=1 "$0" "$@"
fi

program=$1
probe=$2
artefacts=$3
work=$(mktemp -d)
pid=

wm=
cleanup() {
    if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" || true
    fi
    if [[ -n "$wm" ]]; then
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$artefacts"
mkdir -p "$artefacts"
echo "screenshots in $artefacts"

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_CONFIG_HOME/Quorvane" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings="$XDG_CONFIG_HOME/Quorvane/Quorvane v1.7.6.conf"
# Auto Build off, so that the build is the user's F7.
printf '[Settings]\nAutoBuild=0\n' >"$settings"

# A screenshot named after the step, numbered in order; its path on stdout.
shot() {
    local count file
    count=$(find "$artefacts" -name '[0-9]*.png' | wc -l)
    file=$(printf '%s/%02d-%s.png' "$artefacts" $((count + 1)) "$1")
    "$probe" grab "$file"
    echo "$file"
}

fail() {
    echo "FAILED: $*" >&2
    shot failure >/dev/null || true
    exit 1
}

# The visible window whose title matches, waited for; its id on stdout.
wait_window() {
    local pattern=$1 seconds=${2:-30} id
    for ((i = 0; ; i++)); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        ((i < seconds * 4)) || return 1
        sleep 0.25
    done
}

wait_gone() {
    local pattern=$1
    for ((i = 0; i < 240; i++)); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
        sleep 0.25
    done
    return 1
}

# "X Y W H" of a window.
geometry_of() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$X $Y $WIDTH $HEIGHT"
}

# "x y" of a text on a screenshot, drawn as the widget class draws it, optionally within "X Y W H".
find_text() {
    local picture=$1 text=$2 class=$3 area=${4:-}
    # shellcheck disable=SC2086
    "$probe" find "$picture" "$text" "$class" $area
}

# Waits until the screen shows a text, as find_text looks for it, within the window whose id is
# given (its place taken anew each time, as the window manager may still move it) or anywhere: a
# busy machine paints late, so the screen is grabbed again until the text shows, for up to 30 s.
# Sets $found to the text's "x y" and $screen to the last grab, which stays as the step's screenshot.
wait_text() {
    local step=$1 text=$2 class=$3 window=${4:-} area=
    screen=$(shot "$step")
    for ((i = 0; ; i++)); do
        [[ -n "$window" ]] && area=$(geometry_of "$window")
        if found=$(find_text "$screen" "$text" "$class" "$area"); then
            return 0
        fi
        ((i < 120)) || return 1
        sleep 0.25
        "$probe" grab "$screen"
    done
}

click_at() {
    # shellcheck disable=SC2086
    xdotool mousemove $1 click 1
}

echo "== start"
cd "$work"
openbox --startup "touch $work/wm-ready" >"$work/wm.log" 2>&1 &
wm=$!
for ((i = 0; i < 80; i++)); do
    [[ -e "$work/wm-ready" ]] && break
    sleep 0.25
done
[[ -e "$work/wm-ready" ]] || fail "the window manager did not start"
"$program" >"$work/program.log" 2>&1 &
pid=$!
main=$(wait_window '^Quorvane' 60) || fail "no main window"
sleep 1
shot started >/dev/null

echo "== build the first sample with F7"
xdotool key --window "$main" F7
# Save Bitmap As stays grey until the picture is ready.
saveas=
for ((attempt = 0; attempt < 60; attempt++)); do
    xdotool key alt+f
    sleep 0.3
    xdotool key b
    if saveas=$(wait_window '^Save As$' 2); then
        break
    fi
    xdotool key Escape Escape
    sleep 1
done
[[ -n "$saveas" ]] || fail "the build did not end, or Save Bitmap As did not open"
shot built-save-dialog >/dev/null

echo "== save the picture as PNG"
picture="$work/fractal.png"
xdotool key ctrl+a
xdotool type --delay 20 "$picture"
xdotool key Return
wait_gone '^Save As$' || fail "the Save As dialog stayed open"
for ((i = 0; i < 240; i++)); do
    [[ -s "$picture" ]] && break
    sleep 0.25
done
[[ -s "$picture" ]] || fail "no file $picture"
[[ "$(head -c 8 "$picture" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || fail "$picture is no PNG file"
size=$("$probe" size "$picture") || fail "$picture cannot be read"
[[ "$size" == 320x240 ]] || fail "the PNG file is $size, not the default 320x240"
cp "$picture" "$artefacts/saved-picture.png"
shot saved >/dev/null

echo "== switch to Russian through Options (F4)"
xdotool key --window "$main" F4
options=$(wait_window '^Options$') || fail "no Options dialog"
wait_text options English QComboBox "$options" || fail "no language list showing English"
click_at "$found"
sleep 0.5
xdotool key Down Return
wait_window '^Параметры$' >/dev/null || fail "the Options dialog did not follow the chosen language"
shot options-russian >/dev/null
xdotool key Return
wait_gone '^Параметры$' || fail "OK did not close the Options dialog"
sleep 0.5

echo "== the menus are Russian"
# The window manager places the window where it likes: the menu bar is looked for on the whole screen.
wait_text menus-russian "&Файл" QMenuBar || fail "no menu titled Файл"
file_menu=$found
if find_text "$screen" "&File" QMenuBar >/dev/null; then fail "the English File menu is still there"; fi

echo "== Qt's file dialog speaks Russian (Ctrl+O)"
xdotool key --window "$main" ctrl+o
open=$(wait_window '^Open$') || fail "no Open dialog"
wait_text open-dialog-russian "Отмена" QPushButton "$open" || fail "no Отмена button in the Open dialog"
area=$(geometry_of "$open")
find_text "$screen" "&Имя файла:" QLabel "$area" >/dev/null || fail "no label Имя файла in the Open dialog"
if find_text "$screen" "Cancel" QPushButton "$area" >/dev/null; then fail "the Open dialog still says Cancel"; fi
xdotool key Escape
wait_gone '^Open$' || fail "Escape did not close the Open dialog"

echo "== exit through the File menu"
click_at "$file_menu"
wait_text file-menu-russian "В&ыход" QMenu || fail "no item Выход in the File menu"
click_at "$found"
# A save prompt is one of Qt's message boxes: its buttons speak Russian too.
for ((i = 0; i < 240; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    if prompt=$(wait_window '^Quorvane v1.7.6$' 0); then
        wait_text save-prompt-russian "&Нет" QPushButton "$prompt" || fail "no button Нет in the save prompt"
        click_at "$found"
        wait_gone '^Quorvane v1.7.6$' || fail "the save prompt stayed"
    fi
    sleep 0.25
done
xdotool search --onlyvisible --name '^Quorvane' >/dev/null 2>&1 && fail "the main window is still there after Exit"
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    fail "the main window closed on Exit, but the process did not end"
fi
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || fail "the program ended with status $status"
pid=

echo "== the choice of language was saved"
grep -q '^LangID=1049$' "$settings" || fail "LangID=1049 is not in the settings: $(cat "$settings")"
echo "passed"
