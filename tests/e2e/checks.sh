# Shared by the end-to-end scripts: named checks, waiting for a state, and
# the closing summary. Source it, call check for each expectation, end with
# finish_checks. A wait that never sees what it waits for is a failure.
#
# The scripts run wex in the tmux session "wex" of their own server, reached
# through T (below); each defines pane, which prints the pane. The key
# helpers take wex's process id from $work/pid.

# Every script needs tmux, and runs in a UTF-8 locale.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
export LC_ALL=C.UTF-8

failures=0
skipped=0

# The script's own tmux server, which T runs tmux on, and its work
# directory; both go when the script ends (a script with more to clean up
# sets its own trap after sourcing this).
socket="wex-$(basename "$0" .sh)-$$-$RANDOM"
T() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
trap 'T kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

# Sets wex to the program under test, named by the script's first
# argument; with_init: its wex.ini must lie beside it.
wex_under_test() {  # path [with_init]
    wex=$(realpath -m "$1")
    if [[ -n ${2:-} ]]; then
        [[ -x $wex && -f $(dirname "$wex")/wex.ini ]] || { echo "FAIL no wex with wex.ini at $wex"; exit 1; }
    else
        [[ -x $wex ]] || { echo "FAIL no wex at $wex"; exit 1; }
    fi
}

# The line wex writes to its standard error at start, and nothing else.
banner="wex.exe  build #322 (Tue Mar  5 16:55:37 UTC 1996)"

check() {  # name expected actual
    if [[ "$2" == "$3" ]]; then
        echo "ok   $1"
    else
        echo "FAIL $1"
        if ((${#2} + ${#3} < 400)); then
            echo "     expected [$2]"
            echo "     got      [$3]" | cat -v
        else  # long lists of names: only what differs
            diff <(tr '/' '\n' <<<"$2") <(tr '/' '\n' <<<"$3" | cat -v) | grep '^[<>]' | cut -c1-80
        fi
        failures=$((failures + 1))
    fi
}

# A case that cannot run here: said in the output, and the test counts as
# skipped rather than passed (finish_checks).
skip() {  # what why
    echo "SKIP $1: $2"
    skipped=$((skipped + 1))
}

# Microseconds since the epoch.
now_us() { echo "${EPOCHREALTIME/./}"; }

# Tries the command (a text for eval) until it succeeds, for up to 10 s,
# every $2 seconds (0.05 unless given).
eventually() {  # command [interval]
    local deadline=$(($(now_us) + 10000000))
    until eval "$1"; do
        (($(now_us) > deadline)) && return 1
        sleep "${2:-0.05}"
    done
}

# True once the command (a text for eval) prints the expected text, tried
# for up to 10 s.
comes_true() {  # command expected
    local _command=$1 _expected=$2
    eventually '[[ "$(eval "$_command")" == "$_expected" ]]'
}

# Waits up to 10 s until the command prints the expected text; a failure
# when it never does.
wait_for() {  # command expected
    comes_true "$1" "$2" && return 0
    echo "FAIL timed out waiting for [$1] to give [$2]; it gives [$(eval "$1")]" | cat -v
    failures=$((failures + 1))
    return 1
}

# A check of something that takes a moment to show: waits up to 10 s for
# the command to print the expected text, then compares.
check_soon() {  # name expected command
    comes_true "$3" "$2"
    check "$1" "$2" "$(eval "$3")"
}

# Waits up to 10 s for a text to show on the pane; a failure, with the
# pane shown, when it never does.
wait_for_text() {  # text
    local _text=$1
    eventually 'pane | grep -qF -- "$_text"' && return 0
    echo "FAIL timed out waiting for [$1]; the pane shows:"
    pane
    failures=$((failures + 1))
    return 1
}

# The number of the read system call, as /proc/PID/syscall shows it.
read_call_number=0  # x86_64
[[ $(uname -m) == aarch64 ]] && read_call_number=63

# True when the process's main thread is blocked reading its standard
# input, that is, wex waits for a key. Where /proc/PID/syscall cannot be
# read (no ptrace rights), a sleeping main thread is taken for it.
reading_input() {  # pid
    local call="" state=""
    if read -r call 2>/dev/null <"/proc/$1/syscall" && [[ -n $call ]]; then
        [[ $call == "$read_call_number 0x0 "* ]]
    else
        read -r state 2>/dev/null <"/proc/$1/stat"
        state=${state##*) }
        [[ ${state:0:1} == S ]]
    fi
}

# How many read calls the process has made.
reads_made() {  # pid
    local name count
    while read -r name count; do
        [[ $name == syscr: ]] && echo "$count"
    done 2>/dev/null <"/proc/$1/io"
}

# Waits up to 10 s until wex waits for a key. wex throws away keys that
# come while it still finishes a command, and its screen may change well
# before that (a message is shown at once; a garbage collection may follow).
wait_until_reading() {  # pid
    local _pid=$1
    eventually 'reading_input "$_pid"'
}

# Waits until wex waits for a key; a failure when it never does.
idle() {
    wait_until_reading "$(cat "$work/pid")" && return 0
    echo "FAIL wex does not wait for a key; the pane shows:"
    pane
    failures=$((failures + 1))
    return 1
}

# True when wex (pid) has read since it had made `before` reads and waits
# for a key again, or has ended.
took_key() {  # pid before
    local now
    [[ -e /proc/$1 ]] || return 0
    now=$(reads_made "$1")
    [[ -n $now ]] || { sleep 0.3; return 0; }  # the count cannot be read: a pause must do
    ((now > $2)) && reading_input "$1"
}

# Types each key when wex waits for it, and returns once wex has read it
# and waits for the next one (its command done and the screen written), or
# has ended. Keys typed while a command runs would be thrown away.
key() {  # key...
    local _pid _before k
    _pid=$(cat "$work/pid")
    for k in "$@"; do
        idle || return 1
        _before=$(reads_made "$_pid")
        T send-keys -t wex "$k"
        eventually 'took_key "$_pid" "${_before:-0}"' 0.01
    done
}

# The exit status wex's wrapper wrote to $work/status, waiting up to 10 s
# for it; "none" when it never came.
exit_status() {
    if eventually '[[ -e $work/status ]]'; then cat "$work/status"; else echo "none"; fi
}

# Exits 1 when any check failed; 77 (skipped) when all passed but some
# case could not run.
finish_checks() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    if ((skipped > 0)); then
        echo "all checks passed, but $skipped case(s) could not run"
        exit 77
    fi
    echo "all checks passed"
}
