# shellcheck shell=bash
# Sourced by the Windows stage and its checks: Wine in prefixes of our own, booted fresh.
#
# Wine without the dialogs that offer to install Mono or Gecko, without its debug chatter, without
# writing menu entries and file associations into the user's desktop (winemenubuilder), and with
# a locale in which non-ASCII arguments reach the program intact.
export WINEARCH=win64 WINEDEBUG=-all LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

talmoor_wine_prefixes=()

# Stops the Wine servers of every prefix booted here; run at exit by the caller's trap.
talmoor_wine_stop_all() {
    local prefix
    for prefix in "${talmoor_wine_prefixes[@]}"; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
}

# talmoor_wine_fresh_prefix FOLDER DRIVER: boots a new prefix in FOLDER (removed first) and makes
# it the current one. DRIVER is "null" without a display, or "x11" on the display in DISPLAY.
# Booted right before its programs run, and kept up by one server until the stage ends: left
# idle, Wine stops its background services, and the first program to need them then waits.
talmoor_wine_fresh_prefix() {
    local folder=$1 driver=$2
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null || true
    fi
    export WINEPREFIX=$folder
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    talmoor_wine_prefixes+=("$WINEPREFIX")
    # Its own output goes nowhere: a server holding a caller's pipe open would keep the reader waiting.
    wineserver -p </dev/null >/dev/null 2>&1
    timeout 300 wineboot --init >/dev/null 2>&1
    # No crash dialog; and with no display the null graphics driver, since programs that touch
    # the window system (icons, common controls) would otherwise wait for a desktop that never
    # comes.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    if [ "$driver" = null ]; then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    fi
}
