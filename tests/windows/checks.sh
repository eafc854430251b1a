# shellcheck shell=bash
# Sourced by the Windows checks: failures counted as they come and told at the end, and for those
# that drive a window on a desktop, the waits and the windows found by name.

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# checks_passed WHAT: true when no check failed; otherwise says how many checks of WHAT did.
checks_passed() {
    [ "$failures" -eq 0 ] && return 0
    echo "$failures check(s) of $1 failed" >&2
    return 1
}

# Polls a condition ten times a second; gives up after the seconds given.
wait_for() {
    local seconds=$1
    shift
    local tries=$((seconds * 10))
    until "$@"; do
        ((tries-- > 0)) || return 1
        sleep 0.1
    done
}

# ended_within SECONDS PID: waits for the process to end, for at most that long.
ended_within() { timeout "$1" tail --pid="$2" -f /dev/null; }

# The X windows, visible or not, whose name is exactly the text given.
windows_named() { xdotool search --all --name "^$1\$" 2>/dev/null || true; }
visible_named() { xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null || true; }
shown() { [ -n "$(visible_named "$1")" ]; }
