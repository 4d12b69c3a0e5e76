# Shared by the end-to-end scripts: named checks, waiting for a state, and
# the closing summary. Source it, call check for each expectation, end with
# finish_checks.

failures=0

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

# Waits up to 10 s until the command (a text for eval) prints the expected
# text; fails when it never does.
wait_for() {  # command expected
    for _ in $(seq 1 200); do
        [[ "$(eval "$1")" == "$2" ]] && return 0
        sleep 0.05
    done
    return 1
}

# The number of the read system call, as /proc/PID/syscall shows it.
read_call_number=0  # x86_64
[[ $(uname -m) == aarch64 ]] && read_call_number=63

# True when the process's main thread is blocked reading its standard
# input, that is, wex waits for a key. Where /proc/PID/syscall cannot be
# read (no ptrace rights), a sleeping main thread is taken for it.
reading_input() {  # pid
    local call state
    if call=$(cat "/proc/$1/syscall" 2>/dev/null) && [[ -n $call ]]; then
        [[ $call == "$read_call_number 0x0 "* ]]
    else
        state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null)
        [[ ${state:0:1} == S ]]
    fi
}

# Waits up to 10 s until wex waits for a key. wex throws away keys that
# come while it still finishes a command, and its screen may change well
# before that (a message is shown at once; a garbage collection may follow).
wait_until_reading() {  # pid
    for _ in $(seq 1 200); do
        reading_input "$1" && return 0
        sleep 0.05
    done
    return 1
}

# The exit status wex's wrapper wrote to $work/status, waiting up to 10 s
# for it; "none" when it never came.
exit_status() {
    for _ in $(seq 1 200); do
        [[ -e "$work/status" ]] && { cat "$work/status"; return 0; }
        sleep 0.05
    done
    echo "none"
}

# Exits 1 when any check failed.
finish_checks() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}
