#!/usr/bin/env bash
# Walks the demo by keys alone with Orca listening, and prints what Orca spoke.
#   scripts/orca-walk.sh <out-dir> [keys...]
# Each key is an xdotool key name (Tab, Return, space, Escape) or "wait:<seconds>" or
# "type:<text>" or "set:<text>" (the focused field's text set through the accessibility
# interface, as voice control or a password manager sets it) or "tab:<name>" (Tab until the
# control of that name has the focus).
# Needs: orca at-spi2-core dbus-x11 openbox xdotool xvfb (apt, no recommends).
# Run it inside xvfb-run:  xvfb-run -a -s '-screen 0 1280x1024x24' scripts/orca-walk.sh out Tab Return
set -u
# One walk at a time: a second Orca started with --replace ends the first one's.
exec 9>"${TMPDIR:-/tmp}/orca-walk.lock"
flock 9
out=${1:?out dir}
shift
mkdir -p "$out"
app=${TOVR_APP:-build/Tovrin_for_the_Command_Line/Tovrin_for_the_Command_Line}
home=$(mktemp -d)
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
eval "$(dbus-launch --sh-syntax)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0 GTK_MODULES=gail:atk-bridge
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$out/bus.log" 2>&1 &
sleep 1
openbox >"$out/openbox.log" 2>&1 &
sleep 1
orca --replace --debug-file="$out/orca-debug.txt" >"$out/orca.log" 2>&1 &
orca_pid=$!
sleep 4
TOVR_DEMO=1 "$app" >"$out/app.log" 2>&1 &
app_pid=$!
sleep 5
xdotool search --sync --onlyvisible --pid $app_pid --limit 1 windowactivate 2>/dev/null
sleep 2
# The focused control of the application, read or set through the accessibility interface.
cat >"$out/atspi.py" <<'PY'
import sys, pyatspi
def focused(node):
    if node is None:
        return None
    if node.getState().contains(pyatspi.STATE_FOCUSED):
        return node
    for child in node:
        found = focused(child)
        if found:
            return found
    return None
for app in pyatspi.Registry.getDesktop(0):
    control = focused(app)
    if control and sys.argv[1] == "set":
        control.queryEditableText().setTextContents(sys.argv[2])
    if control:
        print(control.name)
        break
PY
for key in "$@"; do
    case $key in
    wait:*) sleep "${key#wait:}" ;;
    type:*) xdotool type --delay 80 "${key#type:}"; sleep 1 ;;
    set:*) /usr/bin/python3 "$out/atspi.py" set "${key#set:}"; sleep 1 ;;
    tab:*) # Tab until the control named so has the focus
        for _ in $(seq 20); do
            [ "$(/usr/bin/python3 "$out/atspi.py" focused)" = "${key#tab:}" ] && break
            xdotool key Tab
            sleep 0.7
        done
        sleep 1 ;;
    *) xdotool key "$key"; sleep 2 ;;
    esac
    echo "--- key $key" >>"$out/keys.txt"
done
sleep 2
kill $app_pid 2>/dev/null
sleep 2
kill $orca_pid 2>/dev/null
kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
rm -rf "$home"
# What Orca spoke, in order, with each control that took the focus.
grep -a -E "EVENT MANAGER: object:state-changed:focused for .* \(1, |SPEECH OUTPUT:" \
    "$out/orca-debug.txt" |
    sed -E 's/^([0-9:.]+) - EVENT MANAGER: object:state-changed:focused for (\[[^]]*\]).*/\1 FOCUS \2/;
            s/.*SPEECH OUTPUT: /      SAY /' >"$out/spoken.txt"
cat "$out/spoken.txt"
