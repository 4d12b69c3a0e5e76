#!/usr/bin/env bash
# Ctrl-G in tmux: an endless command bound to a key is stopped once it has
# run for a second, the message says so, and wex goes on taking keys; keys
# typed ahead for a command that reads a line stay that command's.
# Usage: interrupt_tmux.sh path/to/wex   (wex.ini is read from beside it)
set -u
source "$(dirname "$0")/checks.sh"
wex_under_test "$1" with_init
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

pane() { T capture-pane -p -t wex; }
# How many rows of the pane hold the text (a garbage collection may add its
# message to the row).
shown() { pane | grep -cF -- "$1"; }
pid() { cat "$work/pid"; }

T -f /dev/null new-session -d -s wex -x 80 -y 24 \
    "cd '$work/tree' && sh -c 'echo \$\$ >\"$work/pid\"; exec \"\$0\" -f \"\$1\"' '$wex' '$work/keys.l' 2>'$work/stderr'; echo \$? >'$work/status'; sleep 600" ||
    { echo "FAIL tmux did not start"; exit 1; }
wait_for "pane | sed -n 2p | cut -c1-40 | sed 's/ *$//'" "$work/tree" || { echo "FAIL wex did not start:"; pane; exit 1; }

# The endless loop, and Ctrl-G typed at once: the keyboard is looked at
# only once the command has run for a second, and then the loop stops.
idle
started=$(now_us)
T send-keys -t wex X
eventually '! reading_input "$(pid)"'
T send-keys -t wex C-g
check_soon "the endless loop is interrupted" 1 "shown 'lisp: Interrupted (Ctrl-G); the command was stopped.'"
ran=$(($(now_us) - started))
check "the loop ran its second of grace first" 1 "$((ran >= 1000000))"
key z
check_soon "wex takes keys again, the loop's binding undone" 1 "shown spun=0"

# Runaway recursion is stopped by the nesting limit, without Ctrl-G.
key Y
check_soon "runaway recursion is reported" 1 "shown 'lisp: Evaluation nested too deeply; the command was stopped.'"

# A line typed ahead while a command computes belongs to that command.
idle
T send-keys -t wex W
T send-keys -t wex -l "abc"
T send-keys -t wex Enter
check_soon "keys typed ahead reach read-line" "abc" "cat '$work/line' 2>/dev/null"

key q
check_soon "wex ends normally" "0" "cat '$work/status' 2>/dev/null"
check "nothing but the banner on stderr" "$banner" "$(cat -v "$work/stderr")"

finish_checks
