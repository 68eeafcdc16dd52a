#!/usr/bin/env bash
# Tries the Kordrax editor in a real host, as a user would: Ardour 7 under Xvfb, a session with two
# mono tracks holding the plug-in, then its editor opened, a knob dragged, a parameter moved from
# the host's own controls, the zoom changed, the editor closed and opened again, and both instances'
# editors open at once; then, with the transport rolling, every menu of the editor (main, presets,
# zoom) and every dialog (About, Preset Settings, Global Settings, Save As, the input gain's own
# MIDI and automation setup window), each closed with its button and with Escape, checking after
# each step that Ardour's clocks still move (the host's loop runs on), and that Space still stops
# Ardour's transport after a click on a knob. Under a window manager (openbox), as a user's desktop has one.
# The session ends as a user ends it: the plug-in removed from its strip after the main menu and
# every dialog were used (Ardour must run on), then Ardour quit with Ctrl+Q, here and after a
# second session that plays through the plug-in: each quit must end with status 0 and leave no
# crash of Ardour or the plug-in in the kernel's log. Every step leaves a screenshot in
# build/artifacts/ardour-*.png and Ardour's output in build/artifacts/ardour-log.txt; the script
# fails when a quit or a removal went wrong.
# Not part of the tests: it drives a GUI by coordinates.
# usage: [TRY_ARDOUR_GDB=1] [TRY_ARDOUR_NO_SKIN=1] scripts/try-in-ardour.sh [BUNDLE.vst3]
# TRY_ARDOUR_GDB=1: Ardour runs under gdb, whose backtrace of a crash ends the log.
# Packages: bash scripts/install-deps.sh ardour-try. The bundle: cmake -S . -B build/run -G Ninja
# -DCMAKE_BUILD_TYPE=Release && cmake --build build/run --target KordraxVST3
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundle=$(realpath "${1:-$root/build/run/Kordrax.vst3}")
out=$root/build/artifacts
libs=/usr/lib/ardour7
for tool in ardour ardour7-lua Xvfb openbox xdotool xwininfo import compare; do
    command -v "$tool" >/dev/null || { echo "missing $tool: bash scripts/install-deps.sh ardour-try"; exit 1; }
done
[ -d "$bundle" ] || { echo "no bundle at $bundle"; exit 1; }
mkdir -p "$out"
rm -f "$out"/ardour-*.png

# A home of its own: the user's Ardour settings and plug-in folders stay untouched.
work=$(mktemp -d)
home=$work/home
# The XDG folders follow that home too, for Ardour and for the plug-in's settings and documents.
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME
xvfb_pid="" ardour_pid="" wm_pid=""
cleanup() {
    [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Ardour looks for VST3 bundles in ~/.vst3 (besides /usr/lib/vst3 and /usr/local/lib/vst3). A copy,
# so that a skin can be added while the bundle ships none.
mkdir -p "$home/.vst3" "$home/.config/ardour7"
cp -a "$bundle" "$home/.vst3/"
skins="$home/.vst3/$(basename "$bundle")/Contents/Resources/Kordrax data/Skins"
# TRY_ARDOUR_NO_SKIN=1 leaves the bundle as it is, to see what a user of it sees.
if [ ! -f "$skins/default.xml" ] && [ -z "${TRY_ARDOUR_NO_SKIN:-}" ]; then
    echo "the bundle has no default skin: a small one is added to the copy"
    mkdir -p "$skins"
    # Left: the input gain, dragged like a knob; right: the editor's zoom, dragged the same way.
    cat >"$skins/default.xml" <<'EOF'
<SKIN width="360" height="200" background_color="#1c2a38">
  <COLUMN spacing="8" margin="10">
    <TEXT value="Kordrax" font_size="20" text_color="#f0c060"/>
    <ROW spacing="12">
      <LAYER_STACK width="150" height="70">
        <WIDGET width="150" height="70" background_color="#35556f"/>
        <PARAM_TEXT param_id="dsp.input1" text_color="#000000" font_size="14"/>
        <INVISIBLE_PARAM_KNOB id="knob" param_id="dsp.input1" width="150" height="70"/>
      </LAYER_STACK>
      <LAYER_STACK width="150" height="70">
        <WIDGET width="150" height="70" background_color="#5a3f2f"/>
        <PARAM_TEXT param_id="gui.zoom" text_color="#000000" font_size="14"/>
        <INVISIBLE_PARAM_KNOB id="zoom" param_id="gui.zoom" width="150" height="70"/>
      </LAYER_STACK>
    </ROW>
    <RULER param_info_id="dsp.input1.info" width="310" height="20"/>
  </COLUMN>
</SKIN>
EOF
fi
# Ardour only loads VST3 plug-ins its scanner has described in its cache.
HOME=$home LD_LIBRARY_PATH=$libs timeout 60 "$libs/ardour-vst3-scanner" -f "$home/.vst3/$(basename "$bundle")" \
    >"$out/ardour-scan.txt" 2>&1 || { echo "the scanner failed: $out/ardour-scan.txt"; exit 1; }
# The silent backend is hidden by default; no first-run wizard.
cat >"$home/.config/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
EOF
touch "$home/.config/ardour7/.a7"

# The session, made headless: two mono tracks, the plug-in first on each.
cat >"$work/make.lua" <<'EOF'
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(arg[1], "try", 48000)
assert(s, "no session")
for i = 1, 2 do
  for t in s:new_audio_track(1, 2, nil, 1, "Voice " .. i, ARDOUR.PresentationInfo.max_order,
                             ARDOUR.TrackMode.Normal, true):iter() do
    local p = ARDOUR.LuaAPI.new_plugin(s, "Tarnwick's Kordrax (Mono)", ARDOUR.PluginType.VST3, "")
    assert(not p:isnil(), "the plug-in is not known to Ardour")
    assert(t:add_processor_by_index(p, 0, nil, true) == 0, "the plug-in could not be added")
  end
end
s:save_state("", false, false, false, false, false)
close_session()
print("session made")
EOF
HOME=$home timeout 120 ardour7-lua "$work/make.lua" "$work/session" >"$out/ardour-lua.txt" 2>&1 ||
    { echo "the session could not be made: $out/ardour-lua.txt"; exit 1; }

# A free display: Xvfb picks it and tells it on a pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 2560x1700x24 -nolisten tcp 2>"$work/xvfb.log" & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=:$display HOME=$home
echo "Xvfb on $DISPLAY"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

shot() { import -window root "$out/ardour-$1.png"; echo "screenshot ardour-$1.png"; }
# The kernel's log from here on: a crash of Ardour or of the plug-in's code shows there (a
# segfault, a general protection fault) even when Ardour's own output says nothing.
kernel_log() { dmesg 2>/dev/null || journalctl -k --no-pager 2>/dev/null || true; }
kernel_start=$(kernel_log | wc -l)
kernel_crashes() {
    kernel_log | tail -n +$((kernel_start + 1)) | grep -Ei 'ardour|Kordrax|lv2|vst3' |
        grep -Ei 'segfault|general protection|trap|error [0-9]' || true
}
failures=0
# Names of the shown top-level windows, one a line.
windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r w; do xdotool getwindowname "$w"; done; }
# Waits up to $2 s for a shown window whose name holds $1 and prints its id.
wait_window() {
    local i
    for ((i = 0; i < $2 * 5; i++)); do
        local id
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
alive() { kill -0 "$ardour_pid" 2>/dev/null || { echo "Ardour has ended: see $out/ardour-log.txt"; shot crashed; exit 1; }; }

if [ "${TRY_ARDOUR_GDB:-0}" = 1 ]; then
    ardour --gdb -batch -ex 'handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 nostop noprint' \
        -ex "run -n -a $work/session/try.ardour" -ex 'bt 60' >"$out/ardour-log.txt" 2>&1 &
else
    ardour -n -a "$work/session/try.ardour" >"$out/ardour-log.txt" 2>&1 &
fi
ardour_pid=$!

# Until the session's window shows: the engine dialog gets the silent backend and Start; other
# dialogs (the engine's device has changed) are answered with Return.
answer_until_session() {
    local i setup
    for ((i = 0; i < 120; i++)); do
        alive
        if xdotool search --onlyvisible --name ' - Ardour$' >/dev/null 2>&1; then break; fi
        if setup=$(xdotool search --onlyvisible --name '^Audio/MIDI Setup$' 2>/dev/null | head -1) && [ -n "$setup" ]; then
            xdotool mousemove --window "$setup" 285 49 click 1 && sleep 1
            xdotool mousemove --window "$setup" 269 93 click 1 && sleep 1
            xdotool mousemove --window "$setup" 498 351 click 1
        elif [ -n "$(xwininfo -root -tree | grep -E '"ardour-7[^"]*" "Ardour-7[^"]*"\)  4[0-9][0-9]x1[0-9][0-9]\+')" ]; then
            xdotool key Return
        fi
        sleep 1
    done
}
answer_until_session
main=$(wait_window ' - Ardour$' 5) || { echo "the session's window never showed"; shot no-session; exit 1; }
sleep 2
shot 01-session

# The mixer shows each track's plug-ins: a double click on one opens or closes its editor, a
# right click gives its menu. Places in the main window, which sits at the screen's corner.
xdotool key --window "$main" alt+m
sleep 2
plugin1=(334 214) plugin2=(441 214)
double_click() { xdotool mousemove --window "$main" "$1" "$2" click --repeat 2 --delay 80 1; }
# The host's own control of the input gain, below the plug-in in the strip: its menu, Inline
# Controls, In Gain.
xdotool mousemove --window "$main" "${plugin1[@]}" click 3
sleep 1
# Along the row of Inline Controls into its submenu, then down to In Gain.
for spot in "400 277" "520 277" "580 278" "620 280" "620 320" "620 347"; do
    xdotool mousemove --window "$main" $spot
    sleep 0.5
done
xdotool click 1
sleep 1
xdotool mousemove 10 990
shot 02-mixer

# Waits up to $2 s for a shown window whose name holds $1 and prints its id.
editor_of() { xdotool search --onlyvisible --name "Voice $1: .*Kordrax" 2>/dev/null | head -1 || true; }
wait_editor() {
    local i id
    for ((i = 0; i < 100; i++)); do
        alive
        id=$(editor_of "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}
# The plug-in's own window inside the host's: its id, for clicks.
view_of() { xwininfo -id "$1" -tree | awk '/"velmor" "Velmor"/ {print $1; exit}'; }
size_of() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# Opens the editor of track $1 by a double click at ($2,$3), moves it to ($4,$5) off the strips.
open_editor() {
    double_click "$2" "$3"
    local id
    id=$(wait_editor "$1") || { { echo "the editor of Voice $1 did not open; windows:"; windows; shot no-editor; } >&2; exit 1; }
    sleep 2
    xdotool windowmove "$id" "$4" "$5"
    sleep 1
    echo "$id"
}
editor=$(open_editor 1 "${plugin1[@]}" 700 330)
view=$(view_of "$editor")
[ -n "$view" ] || { echo "no plug-in window inside the editor"; xwininfo -id "$editor" -tree; exit 1; }
echo "editor of Voice 1: view $view, $(size_of "$view")"
xdotool mousemove 10 990
shot 03-editor-open

# Drags from ($2,$3) inside window $1 by ($4,$5) in small steps, as a hand does.
drag() {
    xdotool mousemove --window "$1" "$2" "$3" mousedown 1 || alive
    local k
    for ((k = 1; k <= 10; k++)); do
        xdotool mousemove --window "$1" $(($2 + $4 * k / 10)) $(($3 + $5 * k / 10)) 2>/dev/null || alive
        sleep 0.05
    done
    xdotool mouseup 1
    sleep 1
    xdotool mousemove 10 990
    sleep 0.5
    alive
}
# The host moves the input gain from its strip (wheel up over it, then a drag): the editor follows.
# The editor covers the strip where it was put, so it stands aside meanwhile: the wheel and the
# drag must reach the host's own control, not the editor.
xdotool windowmove "$editor" 1250 330
sleep 1
xdotool mousemove --window "$main" 330 232 click --repeat 6 --delay 100 4
drag "$main" 300 232 60 0
shot 04-host-changed-gain
xdotool windowmove "$editor" 700 330
sleep 1

# Closed and opened again.
double_click "${plugin1[@]}"
sleep 2
alive
shot 05-editor-closed
[ -z "$(editor_of 1)" ] || echo "the editor of Voice 1 is still shown after a double click"
editor=$(open_editor 1 "${plugin1[@]}" 700 330)
view=$(view_of "$editor")
xdotool mousemove 10 990
shot 06-editor-reopened

# The second instance's editor beside the first.
# Under a window manager the first editor may lie over the second strip: then the first stands in.
if editor2=$(open_editor 2 "${plugin2[@]}" 1400 1000); then
    view2=$(view_of "$editor2")
    echo "editor of Voice 2: view $view2, $(size_of "$view2")"
else
    echo "the editor of Voice 2 did not open here: the zoom is chosen in the first"
    editor2=$editor
    view2=$(view_of "$editor")
fi
xdotool mousemove 10 990
shot 07-two-editors

if [ -n "${TRY_ARDOUR_HOLD:-}" ]; then
    echo "holding: DISPLAY=$DISPLAY HOME=$HOME main=$main editors=$editor $editor2; rm $TRY_ARDOUR_HOLD to end"
    while [ -e "$TRY_ARDOUR_HOLD" ]; do sleep 1; done
fi

# The zoom, chosen in the second editor's header menu (100 % to 120 %): its window grows.
xdotool mousemove --window "$view2" ${TRY_ARDOUR_ZOOM_BUTTON:-1125 21} click 1
sleep 1.5
xdotool mousemove --window "$view2" ${TRY_ARDOUR_ZOOM_ITEM:-1170 147} click 1
sleep 2
alive
echo "editor of Voice 2 after choosing 120 %: $(size_of "$view2")"
shot 08-zoomed
# A knob dragged in the first editor.
echo "editor of Voice 1 before the knob drag: view $(view_of "$editor") (was $view)"
view=$(view_of "$editor")
# The product skin's input gain knob sits at (47,100), dragged down from the host's full setting;
# the small demo skin's at (100,100).
knob=${TRY_ARDOUR_KNOB:-47 100}
drag "$view" ${knob% *} ${knob#* } 0 60
shot 09-knob-dragged

# --- Menus and dialogs while the host runs: the transport rolls, and Ardour's clocks must go on
# moving whatever of the editor's is open. The clock area (root coordinates, WxH+X+Y) is the band
# of Ardour's main window that holds its clocks and transport; the editor is moved off it.
xdotool windowmove "$editor" 900 560
sleep 1
read -r main_x main_y main_w < <(xwininfo -id "$main" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
clock=${TRY_ARDOUR_CLOCK:-${main_w}x70+${main_x}+$((main_y + 25))}
echo "the clock area: $clock"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --window "$main" space
sleep 1
host_runs() {
    import -window root -crop "$clock" "$work/clock-a.png"
    sleep 1.5
    import -window root -crop "$clock" "$work/clock-b.png"
    local changed
    changed=$(compare -metric AE "$work/clock-a.png" "$work/clock-b.png" null: 2>&1 || true)
    if [ "${changed%% *}" != 0 ]; then
        echo "  $1: the host's clocks move ($changed pixels changed)"
    else
        echo "  $1: THE HOST'S CLOCKS STAND STILL"
        host_stuck=$((${host_stuck:-0} + 1))
    fi
}
host_runs "rolling, before the menus"
view=$(view_of "$editor")
# Header buttons of the product skin in the editor's own window, at 100 %, scaled by the zoom the
# editor has when they are pressed (the skin is 1199 wide at 100 %; Undo may change the zoom).
menu_button="1174 21" presets_button="735 21" zoom_button="1125 21"
open_menu() {
    local width x y
    width=$(size_of "$view")
    width=${width%x*}
    read -r x y <<<"$1"
    xdotool mousemove --window "$view" $((x * width / 1199)) $((y * width / 1199)) click 1
    sleep 1.5
    alive
}
# The newest shown window whose name holds $1 (a dialog of ours), or nothing.
dialog_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true; }
step=10
for menu in main presets zoom; do
    case $menu in main) at=$menu_button ;; presets) at=$presets_button ;; zoom) at=$zoom_button ;; esac
    open_menu "$at"
    shot "$step-$menu-menu-open"
    host_runs "the $menu menu is up"
    xdotool key Escape
    sleep 1
    alive
    shot "$step-$menu-menu-escaped"
    host_runs "the $menu menu closed with Escape"
    step=$((step + 1))
done
# The main menu holds "User Manual" and "Legal Information" between the settings and About only
# when the bundle's package has them (the KordraxPackage target): the items counted from the bottom
# move up by as many.
data="$home/.vst3/$(basename "$bundle")/Contents/Resources/Kordrax data"
extra=0
[ -f "$data/manual.pdf" ] && extra=$((extra + 1))
[ -d "$data/Legal" ] && extra=$((extra + 1))
echo "the main menu has $extra package item(s) above About"
# Every item of the main menu, by the keyboard from its bottom (Up from nothing starts at the last
# item): each is chosen, what it opens is photographed, and closed with Escape.
for ((n = 1; n <= ${TRY_ARDOUR_MAIN_ITEMS:-$((7 + extra))}; n++)); do
    open_menu "$menu_button"
    xdotool key --repeat "$n" Up
    sleep 0.5
    shot "$step-main-item-$n-highlighted"
    xdotool key Return
    sleep 2
    alive
    shot "$step-main-item-$n-chosen"
    host_runs "main menu item $n (from the bottom) chosen"
    # Whatever opened goes with Escape (a menu item that opened nothing leaves it to the editor).
    xdotool key Escape
    sleep 1
    alive
    host_runs "after Escape"
    step=$((step + 1))
done
# The dialogs closed with their buttons: About with its close action (a click on it), the settings
# with Cancel (bottom right of 718 x 581), Save As with the chooser's Cancel.
# A negative place counts from the window's right or bottom edge.
close_with_button() {
    local id=$1 x=$2 y=$3 size
    [ -n "$id" ] || { echo "  no dialog to close"; return; }
    size=$(size_of "$id")
    [ "$x" -lt 0 ] && x=$((${size%x*} + x))
    [ "$y" -lt 0 ] && y=$((${size#*x} + y))
    xdotool mousemove --window "$id" "$x" "$y" click 1
    sleep 1.5
    alive
    if xdotool search --onlyvisible --name "$4" >/dev/null 2>&1; then
        echo "  $4 is still shown after its button: closed with Escape"
        xdotool key Escape
        sleep 1
    fi
}
for dialog in "About:0:About:${TRY_ARDOUR_ABOUT_CLOSE:--52 -30}" "Global Settings:1:Global Settings:672 562" \
              "Preset Settings:2:Current Preset Settings:672 562"; do
    IFS=: read -r label ups name button <<<"$dialog"
    # About is the last item; the settings are above the package's items.
    ups=$((ups + 1 + (ups > 0 ? extra : 0)))
    open_menu "$menu_button"
    xdotool key --repeat "$ups" Up
    xdotool key Return
    sleep 2
    alive
    id=$(dialog_named "$name")
    echo "$label: window ${id:-none}${id:+, $(size_of "$id")}"
    shot "$step-$(echo "$label" | tr ' ' '-')-open"
    host_runs "$label is up"
    close_with_button "$id" ${button% *} ${button#* } "$name"
    shot "$step-$(echo "$label" | tr ' ' '-')-closed-by-button"
    host_runs "$label closed with its button"
    step=$((step + 1))
done
# Save As, from the presets menu: its fourth choosable item from the bottom in the product skin.
open_menu "$presets_button"
xdotool key --repeat "${TRY_ARDOUR_SAVE_AS_UPS:-4}" Up
xdotool key Return
sleep 2
alive
id=$(dialog_named "Save Preset As")
echo "Save As: window ${id:-none}"
shot "$step-save-as-open"
host_runs "Save As is up"
close_with_button "$id" 499 387 "Save Preset As"
shot "$step-save-as-closed-by-button"
host_runs "Save As closed with Cancel"
step=$((step + 1))
# The input gain's own setup window: a click on the knob's label opens the control's MIDI menu,
# whose fourth item is "Control Settings..." (three Downs: "Enable Automation" is greyed for an
# input). Closed with Escape, then (opened again) with the
# window manager's close (Alt+F4), its only button.
for closer in Escape alt+F4; do
    open_menu "${TRY_ARDOUR_GAIN_LABEL:-47 128}"
    shot "$step-control-menu"
    xdotool key --repeat 3 Down
    xdotool key Return
    sleep 2
    alive
    id=$(dialog_named "MIDI & Automation Settings")
    echo "control setup: window ${id:-none}${id:+ \"$(xdotool getwindowname "$id")\", $(size_of "$id")}; focus $(xdotool getwindowfocus)"
    shot "$step-control-setup-open"
    host_runs "the control setup window is up"
    xdotool key "$closer"
    sleep 1.5
    alive
    if [ -n "$(dialog_named "MIDI & Automation Settings")" ]; then echo "  the control setup window is still shown after $closer"; fi
    shot "$step-control-setup-closed-by-$closer"
    host_runs "the control setup window closed with $closer"
    step=$((step + 1))
done
# After a click on a knob, Space still reaches the host: the transport stops (its clocks stand
# still) and starts again.
view=$(view_of "$editor")
open_menu "${TRY_ARDOUR_KNOB_CLICK:-47 100}"
echo "focus after a click on a knob: $(xdotool getwindowfocus) (the editor's window $editor, its view $view)"
xdotool key space
sleep 1
stuck_before=${host_stuck:-0}
host_runs "Space after a click on a knob"
if [ "${host_stuck:-0}" != "$stuck_before" ]; then
    echo "  so Space reached the host: its transport stopped"
    host_stuck=$stuck_before
else
    echo "  SPACE DID NOT REACH THE HOST"
fi
xdotool key space
sleep 1
host_runs "Space again (rolling)"
xdotool key --window "$main" space
echo "host stood still at ${host_stuck:-0} checks"
# The presets menu from the first editor's preset name; its first folder, "Boost and Clean", opened
# and its first preset chosen; the next-preset arrow; the main menu from the header's menu button
# and its "User Manual" (opened by xdg-open, or an error box naming it); the host's own preset list
# of the plug-in (its window's "(none)" selector), which holds the factory presets. Places in the
# product skin's editor at zoom 1 ("X Y" in the editor's view), or on the screen.
# Clicks at a place (in window $1, or on the screen when it is empty; where the mouse is when both
# are empty) and lets the editor answer.
press() {
    if [ -n "$1" ]; then xdotool mousemove --window "$1" $2 click 1
    elif [ -n "$2" ]; then xdotool mousemove $2 click 1
    else xdotool click 1; fi
    sleep 1.5
    alive
}
press "$view" "${TRY_ARDOUR_PRESETS:-497 22}"
shot 40-presets-menu
press "$view" "${TRY_ARDOUR_PRESET_FOLDER:-524 48}"
shot 41-presets-folder
xdotool mousemove_relative 150 0 sleep 0.3 mousemove_relative 5 0
press "" ""
xdotool mousemove 10 990
shot 42-preset-chosen
press "$view" "${TRY_ARDOUR_NEXT_PRESET:-711 22}"
xdotool mousemove 10 990
shot 43-next-preset
press "$view" "${TRY_ARDOUR_MAIN_MENU:-1174 21}"
shot 44-main-menu
press "" "${TRY_ARDOUR_MANUAL_ITEM:-1925 580}"
shot 45-user-manual
xdotool key Return
sleep 1
press "" "${TRY_ARDOUR_HOST_PRESETS:-1597 346}"
shot 46-host-presets
xdotool key Escape


# ---- Pop-ups where the user looks: the tooltip, the value panel and the right-click menu ----
# (Its own function, called before the playing session replaces the first.)
try_popups() {
    local wm_pid=""
    # Under a window manager, as a user has one; started here when none runs yet.
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        openbox >"$work/openbox.log" 2>&1 &
        wm_pid=$!
        sleep 2
    fi
    view=$(view_of "$editor")
    local kx=${knob% *} ky=${knob#* }
    # The tooltip: the mouse rests on the knob; an override-redirect window below the pointer.
    xdotool mousemove --window "$view" "$kx" "$ky"
    sleep 0.3
    xdotool mousemove --window "$view" $((kx + 1)) "$ky"
    sleep 1.5
    eval "$(xdotool getmouselocation --shell)"
    local tip
    tip=$(xdotool search --onlyvisible --name ': ' 2>/dev/null | while read -r w; do
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { echo "$w"; break; }; done || true)
    if [ -n "$tip" ]; then
        echo "tooltip \"$(xdotool getwindowname "$tip")\" at $(xwininfo -id "$tip" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "," y}'), pointer at $X,$Y; focus: $(xdotool getwindowfocus)"
    else
        echo "no tooltip shown"
    fi
    shot 30-tooltip
    # The value panel: a double click on the knob; it takes the keyboard at the knob's place.
    xdotool click --repeat 2 --delay 80 1
    sleep 1.5
    local panel
    panel=$(xdotool getwindowfocus)
    echo "focused after the double click: $(xwininfo -id "$panel" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Override Redirect/ {o=$4} END {print "at " x "," y ", override-redirect " o}'), pointer at $X,$Y"
    shot 31-value-panel
    xdotool type "3"
    xdotool key Return
    sleep 2
    echo "focused after Return: $(xdotool getwindowfocus) (the panel was $panel)"
    shot 32-value-typed
    alive
    # A right click on an empty part of the panel (the header beside the product's name): the main menu.
    xdotool mousemove --window "$view" ${TRY_ARDOUR_EMPTY_SPOT:-330 25} click 3
    sleep 1.5
    shot 33-right-click-menu
    xdotool key Escape
    sleep 1
    shot 34-menu-closed
    alive
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
}
try_popups

# ---- The end of the session, as a user ends it ----
# The first strip's plug-in removed (selected in the mixer, then Delete) after its editor's main
# menu and every dialog were used: its editor goes with it and Ardour runs on.
remove_plugin() {
    # The mixer is shown; the editors are moved off its strips (Alt+M would leave the mixer).
    local open
    for open in "$(editor_of 1)" "$(editor_of 2)"; do
        [ -n "$open" ] && xdotool windowmove "$open" 1500 1000
    done
    sleep 1
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    shot "$1-before"
    xdotool mousemove --window "$main" "${plugin1[@]}" click 1
    sleep 0.5
    xdotool key Delete
    sleep 2
    alive
    xdotool mousemove 10 990
    shot "$1"
    if [ -n "$(editor_of 1)" ]; then
        echo "  THE REMOVED PLUG-IN'S EDITOR IS STILL SHOWN"
        failures=$((failures + 1))
    else
        echo "the plug-in of Voice 1 removed: Ardour runs on, the editor went with it"
    fi
    xdotool key --window "$main" space
    sleep 1
    host_runs "after the plug-in was removed"
    xdotool key --window "$main" space
}
# Ctrl+Q in Ardour's main window; a question about the session is answered with its default
# (Return). Ardour must end by itself with status 0, and the kernel must have logged no crash.
quit_ardour() {
    local i status
    xdotool windowactivate --sync "$main" 2>/dev/null || true
    xdotool key --window "$main" ctrl+q
    for ((i = 0; i < 60; i++)); do
        kill -0 "$ardour_pid" 2>/dev/null || break
        sleep 0.5
        # Every two seconds: a window of Ardour's that took the keyboard asks before it quits.
        if [ $((i % 4)) = 3 ]; then
            local asking
            asking=$(xdotool getactivewindow 2>/dev/null || true)
            if [ -n "$asking" ] && [ "$asking" != "$main" ]; then
                shot "$1-asked"
                xdotool key --window "$asking" Return
            fi
        fi
    done
    if kill -0 "$ardour_pid" 2>/dev/null; then
        echo "  ARDOUR DID NOT QUIT within 30 s of Ctrl+Q"
        shot "$1-not-quit"
        kill "$ardour_pid" 2>/dev/null || true
        failures=$((failures + 1))
    fi
    status=0
    wait "$ardour_pid" 2>/dev/null || status=$?
    ardour_pid=""
    shot "$1"
    echo "Ctrl+Q: Ardour ended with status $status"
    [ "$status" = 0 ] || failures=$((failures + 1))
    local crashes
    crashes=$(kernel_crashes)
    if [ -n "$crashes" ]; then
        echo "  THE KERNEL LOGGED A CRASH:"
        echo "$crashes" | sed 's/^/    /'
        failures=$((failures + 1))
        kernel_start=$(kernel_log | wc -l)
    else
        echo "  nothing of Ardour or the plug-in in the kernel's log"
    fi
}
remove_plugin 50-plugin-removed
# Ctrl+Q with the second strip's editor open, after its main menu was used.
[ -n "$(editor_of 2)" ] || open_editor 2 "${plugin2[@]}" 1300 400 >/dev/null
editor=$(editor_of 2)
view=$(view_of "$editor")
open_menu "$menu_button"
xdotool key Escape
sleep 1
shot 51-quit-second-editor-open
quit_ardour 52-quit

# ---- playing, with Analysis on (a step of its own) ----
# Ardour is closed and opens a second session of its own: one mono track with Ardour's noise
# generator ("ACE Noise", pink) before the plug-in, both sections' "Analysis" switched on, the
# transport rolling. The editor then shows the spectra behind the responses, the meters moving and
# the transfer curve; two screenshots a second apart show what changes while audio plays.
play_with_analysis() {
    cat >"$work/play.lua" <<'LUA'
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(arg[1], "play", 48000)
assert(s, "no session")
for t in s:new_audio_track(1, 2, nil, 1, "Voice 1", ARDOUR.PresentationInfo.max_order,
                           ARDOUR.TrackMode.Normal, true):iter() do
  local k = ARDOUR.LuaAPI.new_plugin(s, "Tarnwick's Kordrax (Mono)", ARDOUR.PluginType.VST3, "")
  assert(not k:isnil(), "the plug-in is not known to Ardour")
  assert(t:add_processor_by_index(k, 0, nil, true) == 0, "the plug-in could not be added")
  local plug = k:to_insert():plugin(0)
  for i = 0, plug:parameter_count() - 1 do
    local label = plug:parameter_label(i)
    if label == "Pre Analysis" or label == "Post Analysis" then
      ARDOUR.LuaAPI.set_plugin_insert_param(k:to_insert(), i, 1)
    end
  end
  local noise = ARDOUR.LuaAPI.new_luaproc(s, "ACE Noise")
  assert(not noise:isnil(), "no noise generator")
  ARDOUR.LuaAPI.set_processor_param(noise, 1, 2) -- pink
  assert(t:add_processor_by_index(noise, 0, nil, true) == 0, "the generator could not be added")
end
s:save_state("", false, false, false, false, false)
close_session()
print("session made")
LUA
    timeout 120 ardour7-lua "$work/play.lua" "$work/play" >"$out/ardour-lua-play.txt" 2>&1 ||
        { echo "the playing session could not be made: $out/ardour-lua-play.txt"; return 1; }
    # The script saves right after setting the switches: the plug-in's saved state (the session's
    # chunk, which Ardour restores) must hold them already, or the editor opens with them off.
    local saved
    saved=$(sed -n 's/.*<chunk>\(.*\)<\/chunk>.*/\1/p' "$work/play/play.ardour" | head -1 | base64 -d 2>/dev/null |
        tr -d '\0' | grep -ao 'p33="[^"]*"\|p86="[^"]*"' | tr '\n' ' ' || true)
    echo "the playing session's saved Pre and Post Analysis: ${saved:-not found}"
    ardour -n -a "$work/play/play.ardour" >"$out/ardour-log-play.txt" 2>&1 &
    ardour_pid=$!
    answer_until_session
    main=$(wait_window ' - Ardour$' 5) || { echo "the playing session's window never showed"; shot play-no-session; return 1; }
    sleep 2
    xdotool key --window "$main" alt+m
    sleep 2
    # The generator is the strip's first plug-in, Kordrax the second, one row lower.
    local editor
    editor=$(open_editor 1 "${plugin1[0]}" $((plugin1[1] + 17)) 700 330)
    xdotool key --window "$main" space # the transport rolls
    sleep 3
    xdotool mousemove 10 990
    shot 20-playing-analysis
    sleep 1
    shot 21-playing-analysis-later
    xdotool key --window "$main" space
    # The main menu used once more while it played, then Ctrl+Q with the editor open.
    view=$(view_of "$editor")
    open_menu "$menu_button"
    shot 22-playing-main-menu
    xdotool key Escape
    sleep 1
    quit_ardour 23-playing-quit
}
play_with_analysis
echo "done: $out/ardour-*.png"
if [ "$failures" != 0 ]; then
    echo "the session did not end cleanly: $failures failure(s) above"
    exit 1
fi
