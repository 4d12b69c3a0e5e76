#!/usr/bin/env bash
# Ctrl-G in tmux: an endless command bound to a key is stopped once it has
# run for a second, the message says so, and wex goes on taking keys; keys
# typed ahead for a command that reads a line stay that command's.
# Usage: interrupt_tmux.sh path/to/wex   (wex.ini is read from beside it)
set -u
wex=$(realpath "$1")
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
[[ -x $wex && -f $(dirname "$wex")/wex.ini ]] || { echo "FAIL no wex with wex.ini at $wex"; exit 1; }
export LC_ALL=C.UTF-8

socket="wex-int-$$-$RANDOM"
T() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
trap 'T kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
mkdir -p "$work/tree/sub"

# X spins for ever inside a let; Y recurses without end; W computes a
# moment, reads a line, then writes what it read to a file. (Plain keys: a
# function key's sequence may arrive split on a loaded machine.)
cat >"$work/keys.l" <<LISP
(defvar spun 0)
(global-set-key nil "z" '(message (sprintf "spun=%d" spun)))
(global-set-key nil "X" '(let ((spun 1)) (while t (setq spun (+ spun 1)))))
(defun dive (n) (+ 1 (dive n)))
(global-set-key nil "Y" '(dive 1))
(global-set-key nil "W"
  '(let ((i 0) (line nil))
     (while (< i 20000) (setq i (+ i 1)))
     (setq line (read-line message-window 0 0 20 ""))
     (system (sprintf "printf '%%s' '%s' > '$work/line'" line))))
LISP

source "$(dirname "$0")/checks.sh"
pane() { T capture-pane -p -t wex; }
# wex drops keys that come while it finishes a command (type-ahead is
# discarded): each key waits until wex reads the terminal again.
idle() { wait_until_reading "$(cat "$work/pid")" || echo "wex does not wait for a key:"; }
key() {
    idle
    T send-keys -t wex "$@"
}
messages() { pane | grep -c "Interrupted (Ctrl-G)"; }

T -f /dev/null new-session -d -s wex -x 80 -y 24 \
    "cd '$work/tree' && sh -c 'echo \$\$ >\"$work/pid\"; exec \"\$0\" -f \"\$1\"' '$wex' '$work/keys.l' 2>'$work/stderr'; echo \$? >'$work/status'; sleep 600" ||
    { echo "FAIL tmux did not start"; exit 1; }
wait_for "pane | sed -n 2p | cut -c1-40 | sed 's/ *$//'" "$work/tree" || { echo "FAIL wex did not start:"; pane; exit 1; }

# The endless loop: Ctrl-G stops it once it has run for a second.
key X
sleep 1.2
T send-keys -t wex C-g
wait_for messages 1
check "the endless loop is interrupted" "1" "$(messages)"
key z
wait_for "pane | grep -c 'spun=0'" 1
check "wex takes keys again, the loop's binding undone" "1" "$(pane | grep -c 'spun=0')"

# Runaway recursion is stopped by the nesting limit, without Ctrl-G.
key Y
wait_for "pane | grep -c 'nested too deeply'" 1
check "runaway recursion is reported" "1" "$(pane | grep -c 'nested too deeply')"

# A line typed ahead while a command computes belongs to that command.
idle
T send-keys -t wex W
T send-keys -t wex -l "abc"
T send-keys -t wex Enter
wait_for "cat '$work/line' 2>/dev/null" "abc"
check "keys typed ahead reach read-line" "abc" "$(cat "$work/line" 2>/dev/null)"

key q
wait_for "cat '$work/status' 2>/dev/null" "0"
check "wex ends normally" "0" "$(cat "$work/status" 2>/dev/null)"

finish_checks
