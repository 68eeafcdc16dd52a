#!/usr/bin/env bash
# Tries the Kordrax editor in a real host, as a user would: Ardour 7 under Xvfb, a session with two
# mono tracks holding the plug-in, then its editor opened, a knob dragged, a parameter moved from
# the host's own controls, the zoom changed, the editor closed and opened again, and both instances'
# editors open at once. Every step leaves a screenshot in build/artifacts/ardour-*.png and Ardour's
# output in build/artifacts/ardour-log.txt. Not part of the tests: it drives a GUI by coordinates.
# usage: [TRY_ARDOUR_GDB=1] scripts/try-in-ardour.sh [BUNDLE.vst3]   (packages: bash scripts/install-deps.sh ardour-try;
# bundle: cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/run --target KordraxVST3)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bundle=$(realpath "${1:-$root/build/run/Kordrax.vst3}")
out=$root/build/artifacts
libs=/usr/lib/ardour7
for tool in ardour ardour7-lua Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || { echo "missing $tool: bash scripts/install-deps.sh ardour-try"; exit 1; }
done
[ -d "$bundle" ] || { echo "no bundle at $bundle"; exit 1; }
mkdir -p "$out"
rm -f "$out"/ardour-*.png

# A home of its own: the user's Ardour settings and plug-in folders stay untouched.
work=$(mktemp -d)
home=$work/home
xvfb_pid="" ardour_pid=""
cleanup() {
    [ -n "$ardour_pid" ] && kill "$ardour_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Ardour looks for VST3 bundles in ~/.vst3 (besides /usr/lib/vst3 and /usr/local/lib/vst3). A copy,
# so that a skin can be added while the bundle ships none.
mkdir -p "$home/.vst3" "$home/.config/ardour7"
cp -a "$bundle" "$home/.vst3/"
skins="$home/.vst3/$(basename "$bundle")/Contents/Resources/Kordrax data/Skins"
if [ ! -f "$skins/default.xml" ]; then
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
        <PARAM_TEXT param_id="dsp.input1" text_color="#ffffff" background_color="#35556f" font_size="14"/>
        <INVISIBLE_PARAM_KNOB id="knob" param_id="dsp.input1" width="150" height="70"/>
      </LAYER_STACK>
      <LAYER_STACK width="150" height="70">
        <WIDGET width="150" height="70" background_color="#5a3f2f"/>
        <PARAM_TEXT param_id="gui.zoom" text_color="#ffffff" background_color="#5a3f2f" font_size="14"/>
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
exec 3< <(Xvfb -displayfd 1 -screen 0 1600x1000x24 -nolisten tcp 2>"$work/xvfb.log" & echo "pid $!")
read -r _ xvfb_pid <&3
read -r display <&3
export DISPLAY=:$display HOME=$home
echo "Xvfb on $DISPLAY"

shot() { import -window root "$out/ardour-$1.png"; echo "screenshot ardour-$1.png"; }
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

# TRY_ARDOUR_GDB=1: under gdb, whose backtrace of a crash ends the log.
if [ "${TRY_ARDOUR_GDB:-0}" = 1 ]; then
    ardour --gdb -batch -ex 'handle SIGPIPE SIGUSR1 SIGUSR2 SIG32 SIG33 nostop noprint' \
        -ex "run -n -a $work/session/try.ardour" -ex 'bt 60' >"$out/ardour-log.txt" 2>&1 &
else
    ardour -n -a "$work/session/try.ardour" >"$out/ardour-log.txt" 2>&1 &
fi
ardour_pid=$!

# Until the session's window shows: the engine dialog gets the silent backend and Start; other
# dialogs (the engine's device has changed) are answered with Return.
for ((i = 0; i < 120; i++)); do
    alive
    if xdotool search --onlyvisible --name ' - Ardour$' >/dev/null 2>&1; then break; fi
    if setup=$(xdotool search --onlyvisible --name '^Audio/MIDI Setup$' 2>/dev/null | head -1) && [ -n "$setup" ]; then
        xdotool mousemove --window "$setup" 285 49 click 1 && sleep 1
        xdotool mousemove --window "$setup" 269 93 click 1 && sleep 1
        xdotool mousemove --window "$setup" 498 351 click 1
    elif [ -n "$(xwininfo -root -children | grep -E '"ardour-7[^"]*" "Ardour-7[^"]*"\)  4[0-9][0-9]x1[0-9][0-9]\+')" ]; then
        xdotool key Return
    fi
    sleep 1
done
main=$(wait_window ' - Ardour$' 5) || { echo "the session's window never showed"; shot no-session; exit 1; }
sleep 2
shot 01-session

# The mixer shows each track's plug-ins; a double click on one opens (and closes) its editor.
xdotool key --window "$main" alt+m
sleep 2
shot 02-mixer
strip1=(334 214) strip2=(441 214)
open_editor() {
    xdotool mousemove --window "$main" "$1" "$2" click --repeat 2 --delay 80 1
}
open_editor "${strip1[@]}"
editor=$(wait_window 'Voice 1.*Kordrax' 20) || { echo "the editor did not open: windows now:"; windows; shot no-editor; exit 1; }
sleep 2
alive
shot 03-editor-open
xwininfo -id "$editor" -tree >"$out/ardour-editor-tree.txt"
echo "editor window: $(xdotool getwindowgeometry "$editor" | tr '\n' ' ')"

# The plug-in's own window inside the host's: its origin and size, for clicks and pictures.
view_of() { xwininfo -id "$1" -tree | awk '/"velmor" "Velmor"/ {print $1; exit}'; }
view=$(view_of "$editor")
[ -n "$view" ] || { echo "no plug-in window inside the editor"; exit 1; }
view_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
echo "plug-in view $view: $(view_size "$view")"
# Drags from ($2,$3) inside window $1 by $4 pixels upwards, in small steps as a hand does.
drag_up() {
    xdotool mousemove --window "$1" "$2" "$3" mousedown 1
    for ((k = 0; k < $4; k += 5)); do xdotool mousemove_relative -- 0 -5; sleep 0.05; done
    xdotool mouseup 1
}
drag_up "$view" 98 100 40
sleep 1
alive
shot 04-knob-dragged
