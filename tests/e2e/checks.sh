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
