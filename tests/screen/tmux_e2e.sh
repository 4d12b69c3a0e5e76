#!/usr/bin/env bash
# The terminal back end end to end: runs screen_tmux_demo in a detached tmux
# session on its own server socket and checks the captured pane: each drawn
# item in its column, colours, the cursor, key codes, the line editor, the
# terminal hand-off, and the terminal given back at exit and on signals.
# Usage: tmux_e2e.sh path/to/screen_tmux_demo
set -u
demo=$1
source "$(dirname "$0")/../e2e/checks.sh"
pane() { T capture-pane -p -t demo "$@"; }
row() { pane | sed -n "$(($1 + 1))p"; }
format() { T display-message -p -t demo "$1"; }
# The demo runs under a shell that writes its exit status (128 + n when
# signal n ended it) and whether the terminal modes are as before; the shell
# ignores SIGINT so that it goes on when the demo dies of one.
cat >"$work/run" <<EOF
trap '' INT
modes=\$(stty -g)
TERM=\$DEMO_TERM LC_ALL=C.UTF-8 '$demo'
status=\$?
if [ "\$(stty -g)" = "\$modes" ]; then modes=kept; else modes=changed; fi
echo "\$status \$modes" >'$work/status.new'
mv '$work/status.new' '$work/status'
EOF
start_demo() {  # [terminal type]
    rm -f "$work/status"
    T respawn-pane -k -t demo "DEMO_TERM=${1:-tmux-256color} sh '$work/run'"
    wait_for_text READY
}
demo_pid() { row 0 | awk '{print $2}'; }

T -f /dev/null new-session -d -s demo -x 80 -y 25 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null
T set-option -g default-shell /bin/sh >/dev/null
start_demo || exit 1

# What is drawn, column by column. Wide characters take two columns each, so
# "A日本語B" on the pane means B stands in column 7.
check "double-byte pairs over two columns" "A日本語B" "$(row 1)"
check "escaped byte as two hex digits" "xFEy" "$(row 2)"
check "control bytes as substitutes" "c?d?e" "$(row 3)"
check "window text in its column" "          COLOR" "$(row 4)"
check "halves cut by a window as substitutes" "?##? k" "$(row 5)"
check "lone lead byte in the last column" "$(printf '%77sab?' '')" "$(row 6)"
check "escaped byte in reverse video" "1" "$(pane -e | sed -n 3p | grep -c $'x\e\\[7mFE')"
check "light yellow on blue" "1" "$(pane -e | sed -n 5p | grep -cE $'\e\\[(93|38;5;11)m\e\\[44mCOLOR')"
check "hardware cursor hidden without a cursor window" "0" "$(format '#{cursor_flag}')"
check "alternate screen in use" "1" "$(format '#{alternate_on}')"

# Keys. Esc alone needs a pause after it, or the next key would be Alt+key.
T send-keys -t demo F5 C-Left M-x
sleep 0.2
T send-keys -t demo Escape
sleep 0.3
T send-keys -t demo BSpace BTab S-F1 C-F1 M-F1 Home End PPage NPage IC DC Up C-Up M-Left C-Home Tab Enter C-a \
    F12 M-Up C-PPage M-DC C-Right
T send-keys -t demo -l 'あ'
expected="KEYS: 319 371 301 27 8 271 340 350 360 327 335 329 337 338 339 328 397 411 375 9 13 1 390 408 388 419 372 130 160"
check_soon "key codes" "$expected" 'echo "$(row 8)$(row 9)"'

# The line editor: the cursor shows in its field while it waits for a key;
# typed Japanese text arrives as code page 932 bytes and is edited whole.
T send-keys -t demo e
check_soon "cursor shown for the line editor" "1 3 10" "format '#{cursor_flag} #{cursor_x} #{cursor_y}'"
T send-keys -t demo -l '日本'
T send-keys -t demo BSpace Home Right
T send-keys -t demo -l 'x'
T send-keys -t demo Enter
check_soon "line editor result" "RESULT:axb日" "row 11"
check_soon "cursor hidden again" "0" "format '#{cursor_flag}'"

# The hand-off: a program gets the ordinary screen, and afterwards the
# whole screen is drawn again.
T send-keys -t demo s
wait_for_text CHILD-RAN
check "child runs outside the alternate screen" "0" "$(format '#{alternate_on}')"
check_soon "screen repainted after the child" "A日本語B" "row 1"
check "keys row repainted" "$expected" "$(row 8)$(row 9)"

# Normal end: the user's screen comes back.
T send-keys -t demo q
check "normal end status, terminal modes" "0 kept" "$(exit_status)"
check_soon "normal end leaves the alternate screen" "0" "format '#{alternate_on}'"
check "user's screen back" "0" "$(pane | grep -c READY)"

# On an 8-colour terminal a bright foreground is bold, and the rest the same.
start_demo xterm
check "8 colours: light yellow on blue" "1" "$(pane -e | sed -n 5p | grep -cE $'\e\\[1m\e\\[33m\e\\[44mCOLOR')"
check "8 colours: pairs still drawn" "A日本語B" "$(row 1)"
T send-keys -t demo q
check "8 colours: normal end" "0 kept" "$(exit_status)"

# Signals: the terminal is given back and the program dies of the signal.
for signal in TERM HUP INT QUIT SEGV ABRT; do
    start_demo || break
    kill -s "$signal" "$(demo_pid)"
    check "SIG$signal ends the program by the signal, terminal modes" "$((128 + $(kill -l "$signal"))) kept" \
        "$(exit_status)"
    check_soon "SIG$signal leaves the alternate screen" "0" "format '#{alternate_on}'"
    check "SIG$signal shows the user's screen" "0" "$(pane | grep -c READY)"
done

finish_checks
