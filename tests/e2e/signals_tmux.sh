#!/usr/bin/env bash
# wex and signals, in a tmux pane: SIGTERM, SIGHUP, SIGINT, SIGQUIT and the
# crash signals SIGSEGV, SIGBUS and SIGABRT end wex by that signal and give
# the terminal back (the modes as stty saw them before, the alternate
# screen left, the cursor shown, the keypad back in cursor mode); SIGPIPE
# does not end it; programs it starts alongside leave no zombie behind;
# SIGTERM, SIGHUP and SIGINT take the archives' temporary directories along.
# Usage: signals_tmux.sh path/to/wex   (wex.ini is read from beside it)
set -u
source "$(dirname "$0")/checks.sh"
wex_under_test "$1"
mkdir "$work/tree" && touch "$work/tree/file"

pane() { T capture-pane -p -t wex; }
format() { T display-message -p -t wex "$1"; }
settled() {  # format expected: what tmux shows once it shows that, or after 10 s
    comes_true "format '$1'" "$2"
    format "$1"
}

# "z" starts programs every way that runs them alongside or waits for them.
cat >"$work/keys.lsp" <<EOF
(global-set-key nil "z"
  '(progn (spawn P_NOWAIT (list "true"))
          (spawn P_DETACH (list "true"))
          (spawn P_SESSION (list "sleep" "1"))
          (system "true")
          (redirect (system "echo captured"))
          (mkdir "$work/started")))
(global-set-key nil "a" '(go "$work/tree/archive.zip"))
EOF

# The shell notes the modes, runs wex in a child shell that tells its
# process id and becomes wex, and notes the status and the modes after.
cat >"$work/run" <<SCRIPT
echo BEFORE-WEX
stty -g >'$work/modes.before'
stty -a >'$work/stty.before'
cd '$work/tree' && sh -c 'echo \$\$ >"$work/pid"; exec "\$0" -f "\$1" 2>"$work/stderr"' '$wex' '$work/keys.lsp'
status=\$?
stty -g >'$work/modes.after'
stty -a >'$work/stty.after'
echo "\$status" >'$work/status.new'
mv '$work/status.new' '$work/status'
exec sleep 600
SCRIPT
start_wex() {
    rm -f "$work/status" "$work/pid"
    T respawn-pane -k -t wex "TERM=tmux-256color sh '$work/run'"
    eventually 'pane | grep -q "^$work/tree " && [[ -s $work/pid ]]' && return 0
    echo "FAIL wex did not show its panels:"
    pane
    exit 1
}

T -f /dev/null new-session -d -s wex -x 80 -y 24 "sleep 600" || { echo "FAIL tmux did not start"; exit 1; }
T set-option -g remain-on-exit on >/dev/null

# SIGPIPE leaves wex running; the children it starts are reaped.
start_wex
pid=$(cat "$work/pid")
kill -s PIPE "$pid"
key z  # typed once wex waits for a key: it has had the signal by then
check "SIGPIPE does not end wex" "1" "$(kill -0 "$pid" 2>/dev/null && echo 1)"
check_soon "the programs were started" "1" "[[ -e $work/started ]] && echo 1"
# Once every child has ended (the sleep takes a second), none is left a zombie.
running_children() { ps -o stat= --ppid "$pid" | grep -vc '^Z'; }
wait_for running_children 0
zombies() { ps -o stat= --ppid "$pid" | grep -c '^Z'; }
check_soon "no zombie among wex's children" "0" zombies
check_soon "captured output shown" "1" "pane | grep -c captured"
key q
check "q after SIGPIPE: a normal end" "0" "$(exit_status)"

# A stop (Ctrl-Z, SIGTSTP) gives the terminal back as an end does; fg takes
# it again, and the whole screen is drawn anew without waiting for a key.
# The shell runs wex as a job of its own, as an interactive shell would.
cat >"$work/run-stop" <<SCRIPT
set -m
cd '$work/tree'
sh -c 'echo \$\$ >"$work/pid"; exec "\$0" 2>"$work/stderr"' '$wex'
echo "STOPPED-\$?"
until [ -e '$work/go-on' ]; do sleep 0.05; done
fg
echo "\$?" >'$work/status.new'
mv '$work/status.new' '$work/status'
exec sleep 600
SCRIPT
rm -f "$work/status" "$work/pid"
T respawn-pane -k -t wex "TERM=tmux-256color bash '$work/run-stop'"
wait_for 'pane | grep -q "^$work/tree " && [[ -s $work/pid ]] && echo shown' shown
kill -s TSTP "$(cat "$work/pid")"
check "SIGTSTP: alternate screen left" "0" "$(settled '#{alternate_on}' 0)"
check "SIGTSTP: cursor shown, keypad in cursor mode" "1 0" "$(settled '#{cursor_flag} #{keypad_cursor_flag}' '1 0')"
check_soon "SIGTSTP: wex stopped" "1" "pane | grep -c STOPPED-148"
touch "$work/go-on"
check "fg: alternate screen again" "1" "$(settled '#{alternate_on}' 1)"
check_soon "fg: the panels are drawn again before any key" "1" "pane | grep -c '^$work/tree '"
key q
check "q after fg: a normal end" "0" "$(exit_status)"

# Each signal ends wex by itself and the terminal comes back.
for signal in TERM HUP INT QUIT SEGV BUS ABRT; do
    start_wex
    check "SIG$signal: alternate screen in use first" "1" "$(format '#{alternate_on}')"
    kill -s "$signal" "$(cat "$work/pid")"
    check "SIG$signal ends wex by the signal" "$((128 + $(kill -l "$signal")))" "$(exit_status)"
    check "SIG$signal: terminal modes as before (stty -g)" "$(cat "$work/modes.before")" "$(cat "$work/modes.after" 2>/dev/null)"
    if ! cmp -s "$work/stty.before" "$work/stty.after"; then
        echo "     stty -a differs:"; diff "$work/stty.before" "$work/stty.after" | sed 's/^/     /'
    fi
    check "SIG$signal: alternate screen left" "0" "$(settled '#{alternate_on}' 0)"
    check "SIG$signal: cursor shown, keypad in cursor mode" "1 0" \
        "$(settled '#{cursor_flag} #{keypad_cursor_flag}' '1 0')"
    check "SIG$signal: the screen before wex is back" "1" "$(pane | grep -c BEFORE-WEX)"
done

# Inside an archive: the temporary directory goes with wex on the signals
# that ask it to end.
mkdir "$work/tmp"
(cd "$work/tree" && zip -q archive.zip file) || { echo "FAIL zip could not make an archive"; exit 1; }
temp_dirs() { find "$work/tmp" -maxdepth 1 -name '#wex*' | wc -l; }
for signal in TERM HUP INT; do
    rm -f "$work/status" "$work/pid"
    T respawn-pane -k -t wex "TERM=tmux-256color TMPDIR='$work/tmp' sh '$work/run'"
    for _ in $(seq 1 200); do pane | grep -q "^$work/tree " && [[ -s $work/pid ]] && break; sleep 0.05; done
    T send-keys -t wex a
    for _ in $(seq 1 200); do pane | grep -q "^$work/tree/archive.zip " && break; sleep 0.05; done
    check "SIG$signal: inside the archive, a temporary directory" "1" "$(temp_dirs)"
    kill -s "$signal" "$(cat "$work/pid")"
    check "SIG$signal in an archive ends wex by the signal" "$((128 + $(kill -l "$signal")))" "$(exit_status)"
    check "SIG$signal: the temporary directory is gone" "0" "$(temp_dirs)"
done

finish_checks
