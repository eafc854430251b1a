# shellcheck shell=bash
# Sourced by the scripts: installs the Debian packages the build needs, skipping those present,
# says what a script is doing, builds a preset and configures a build for Windows.

# The package lists are read by the scripts that source this file (hence SC2034 on each).

# What building and running needs (help2man writes the manual page of talmoor-stamp).
# shellcheck disable=SC2034
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config nlohmann-json3-dev qt6-base-dev libgl-dev
                fonts-liberation help2man)
# What the tests need on top: GoogleTest, a real X server with a window manager and the
# accessibility bus for the end-to-end test, the tools the tests drive, shellcheck, and git, which
# lists the scripts that shellcheck reads.
# shellcheck disable=SC2034
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev xvfb xauth openbox xdotool dbus at-spi2-core
               python3 python3-pyatspi python3-gi gir1.2-atspi-2.0 strace x11-utils shellcheck git)
# What the Windows stage needs on top of both: the MinGW-w64 compilers, Qt's own build needs
# (perl, xz), Python for the load-configuration entry written after each link, Wine to run the
# programs, xclip to paste into the window, the MSI tools (wixl builds the installer, msiinfo
# reads it), faketime to stop wixl's clock at the package date and to set the second build's
# clock ahead, unzip for the zip, and openssl with osslsigncode to sign a client and see that a
# stamp voids its signature.
# shellcheck disable=SC2034
WINDOWS_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 perl xz-utils
                  python3 wine wine64 xclip wixl msitools faketime unzip openssl osslsigncode)
# What scripts/run-fuzzers (the fuzz stage of ./test) needs on top of the build: clang and its
# libFuzzer runtime, with the sanitizers' runtimes beside it.
# shellcheck disable=SC2034
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What bench/run needs on top of the build: Google Benchmark, GoogleTest (the benchmarks make
# their files with the tests' helpers), the timing, tracing and memory tools it compares with, and
# git for the stages built from commits. It times the window on X as well, with a session bus
# and without one; dbus-x11's dbus-launch is what starts a bus for a program that asks for one
# where there is none.
# shellcheck disable=SC2034
BENCH_PACKAGES=(libbenchmark-dev libgtest-dev strace coreutils time python3 xvfb xauth dbus
                dbus-x11 at-spi2-core git procps)
# And for talmoor-stamp.exe's start under Wine: the MinGW-w64 compilers and Wine.
# shellcheck disable=SC2034
BENCH_WINE_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)

# What the Debian packages need on top of the build: debhelper and dpkg-buildpackage to make
# them (with build-essential, which dpkg-buildpackage asks for by name), and the checks ./test
# runs on them (lintian, the desktop entry's and the AppStream listing's validators, man to
# render the manual pages).
# shellcheck disable=SC2034
DEBIAN_PACKAGES=(build-essential debhelper dpkg-dev lintian desktop-file-utils appstream man-db)

# What scripts/screenshot-window needs on top of the build: a desktop of its own, keys, the clipboard
# and ImageMagick's import to take the picture.
# shellcheck disable=SC2034
SCREENSHOT_PACKAGES=(xvfb xauth openbox xdotool xclip dbus at-spi2-core imagemagick)

# What scripts/check-fresh-machine needs: debootstrap to make a minimal Debian 12, git to clone
# the checkout into it, unshare and mount (util-linux, mount) for the namespaces it runs in.
# shellcheck disable=SC2034
FRESH_MACHINE_PACKAGES=(debootstrap git util-linux mount)

# talmoor_say TEXT...: one line telling the stage a script has reached, on standard error (so that
# a program's own output, JSON lines for one, stays apart), named by the script that says it.
talmoor_say() {
    printf '%s: %s\n' "${TALMOOR_SAYER:-${0##*/}}" "$*" >&2
}

# talmoor_quietly COMMAND...: runs COMMAND with its output held back in a log, and shows that log
# only when COMMAND fails.
talmoor_quietly() {
    local log status=0
    log=$(mktemp "${TMPDIR:-/tmp}/talmoor-log.XXXXXX")
    "$@" >"$log" 2>&1 || status=$?
    [ "$status" -ne 0 ] && cat "$log" >&2
    rm -f "$log"
    return "$status"
}

# talmoor_missing_packages PACKAGE...: those not fully installed, one a line; one dpkg-query for
# all. dpkg-query names only the packages dpkg has heard of and exits 1 when any other is asked
# for (on a fresh machine, most of them): that is an answer, not a failure. A package whose
# configuration alone was left behind, or whose unpacking or set-up broke off, is missing too.
# Any other failure of dpkg-query ends the look-up with its own message and status 1.
talmoor_missing_packages() {
    local answer status=0
    answer=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null) || status=$?
    if [ "$status" -gt 1 ]; then
        echo "dpkg-query could not tell which packages are installed (status $status)" >&2
        return 1
    fi
    local installed package
    installed=$(sed -nE 's/^([^ ]+) (installed|triggers-awaited|triggers-pending)$/\1/p' <<<"$answer")
    for package in "$@"; do
        grep -qxF "$package" <<<"$installed" || printf '%s\n' "$package"
    done
}

talmoor_install_packages() {
    local missing_lines missing=()
    missing_lines=$(talmoor_missing_packages "$@") || return 1
    [ -n "$missing_lines" ] && mapfile -t missing <<<"$missing_lines"
    if [ ${#missing[@]} -eq 0 ]; then
        talmoor_say "packages: all there"
        return 0
    fi
    talmoor_say "packages: installing ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ...), or run this again as root." >&2
            return 1
        fi
        sudo=(sudo)
    fi
    talmoor_quietly "${sudo[@]}" apt-get update -qq || {
        echo "packages: apt-get update failed; is the package mirror reachable?" >&2
        return 1
    }
    DEBIAN_FRONTEND=noninteractive talmoor_quietly "${sudo[@]}" apt-get install -y -qq \
        --no-install-recommends "${missing[@]}" || {
        echo "packages: apt-get could not install ${missing[*]}" >&2
        return 1
    }
}

# talmoor_build_preset PRESET FOLDER: configures the preset's FOLDER where it has never been
# configured, the presets changed since, or a CMake file changed; then builds it. One line for
# each stage, the build's own output only when it fails.
talmoor_build_preset() {
    local preset=$1 folder=$2 root plan steps
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    if [ ! -f "$folder/build.ninja" ] || [ "$root/CMakePresets.json" -nt "$folder/CMakeCache.txt" ]; then
        talmoor_say "configuring $preset build"
        (cd "$root" && talmoor_quietly cmake --preset "$preset")
    fi
    plan=$(talmoor_build_plan "$folder") || return 1
    # Until CMake has run again, the plan holds only that run: the steps are known after it.
    if grep -q 'Re-running CMake' <<<"$plan"; then
        talmoor_say "configuring $preset build: a CMake file changed"
        talmoor_quietly cmake --build "$folder" --target build.ninja
        plan=$(talmoor_build_plan "$folder") || return 1
    fi
    steps=$(grep -c '^\[' <<<"$plan" || true)
    case $steps in
    0) talmoor_say "building $preset build: up to date"; return 0 ;;
    1) talmoor_say "building $preset build: 1 step" ;;
    *) talmoor_say "building $preset build: $steps steps" ;;
    esac
    (cd "$root" && talmoor_quietly cmake --build --preset "$preset")
}

# talmoor_run_tests PRESET: the preset's tests, as many at once as the machine has processors.
# Each test that ends is told in one line as it ends (overwritten in place on a terminal), a
# failing one with its output; then CTest's summary, with the failing tests named.
talmoor_run_tests() {
    local status=0 rewrite=no
    [ -t 2 ] && rewrite=yes
    ctest --preset "$1" --parallel "$(nproc)" 2>&1 |
        awk -v prefix="${TALMOOR_SAYER:-${0##*/}}: testing $1 build: " -v rewrite="$rewrite" \
            -f "$(dirname "${BASH_SOURCE[0]}")/ctest-progress.awk" >&2 || status=$?
    return "$status"
}

# talmoor_build_plan FOLDER: the steps a build of FOLDER would take, one a line, without taking
# them; the output of the dry run when it fails.
talmoor_build_plan() {
    local plan
    plan=$(cmake --build "$1" -- -n 2>&1) || {
        printf '%s\n' "$plan" >&2
        return 1
    }
    printf '%s\n' "$plan"
}

# talmoor_configure_windows FOLDER CMAKE_ARGUMENT...: configures FOLDER for Windows, with
# MinGW-w64 and the static Qt (built once into its cache where missing) and the window always
# built, since a setting left in the folder's cache by another build must not change what is built.
talmoor_configure_windows() {
    local folder=$1 scripts qt
    shift
    scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    qt=$("$scripts/build-qt-mingw")
    # A folder that found another Qt keeps that one's packages in its cache: it starts anew.
    if grep -q '^Qt6_DIR:' "$folder/CMakeCache.txt" 2>/dev/null &&
        ! grep -qxF "Qt6_DIR:PATH=$qt/lib/cmake/Qt6" "$folder/CMakeCache.txt"; then
        rm "$folder/CMakeCache.txt"
    fi
    cmake -S "$scripts/.." -B "$folder" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$scripts/../cmake/mingw-w64.cmake" -DTALMOOR_QT_MINGW="$qt" \
        -DTALMOOR_BUILD_WINDOW=ON "$@" >/dev/null
}

# talmoor_project_version FOLDER: the project's version, as configured in that build folder.
talmoor_project_version() {
    sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=(.*)$/\1/p' "$1/CMakeCache.txt"
}
