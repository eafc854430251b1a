# Sourced by the scripts: installs the Debian packages the build needs, skipping those present,
# and configures a build for Windows.

# What building and running needs.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev libcli11-dev
                nlohmann-json3-dev qt6-base-dev libgl-dev fonts-liberation)
# What the tests need on top: a real X server with a window manager and the accessibility bus
# for the end-to-end test, and the tools the tests drive.
TEST_PACKAGES=(xvfb xauth openbox xdotool dbus at-spi2-core python3 python3-pyatspi python3-gi
               gir1.2-atspi-2.0 strace x11-utils)
# What the Windows stage needs on top of both: the MinGW-w64 compilers, Qt's own build needs
# (perl, xz), Python for the load-configuration entry written after each link, Wine to run the
# programs, xclip to paste into the window, the MSI tools (wixl builds the installer, msiinfo
# reads it) and unzip for the zip.
WINDOWS_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 perl xz-utils
                  python3 wine wine64 xclip wixl msitools unzip)
# What bench/run needs on top of the build: the timing, tracing and memory tools it compares with.
# It times the window on X as well, with a session bus and without one; dbus-x11's dbus-launch is
# what starts a bus for a program that asks for one where there is none.
BENCH_PACKAGES=(libbenchmark-dev strace coreutils time python3 xvfb xauth dbus dbus-x11 at-spi2-core
                procps)

# What scripts/screenshot-window needs on top of the build: a desktop of its own, keys, the clipboard
# and ImageMagick's import to take the picture.
SCREENSHOT_PACKAGES=(xvfb xauth openbox xdotool xclip dbus at-spi2-core imagemagick)

talmoor_missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            printf '%s\n' "$package"
    done
}

talmoor_install_packages() {
    local missing
    missing=$(talmoor_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing missing packages:" $missing
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "These Debian packages are missing:" $missing >&2
            echo "Install them as root (apt-get install ...), or run this again as root." >&2
            return 1
        fi
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing
}

# talmoor_configure_windows FOLDER CMAKE_ARGUMENT...: configures FOLDER for Windows, with
# MinGW-w64 and the static Qt (built once into its cache where missing) and the window always
# built, since a setting left in the folder's cache by another build must not change what is built.
talmoor_configure_windows() {
    local folder=$1 scripts qt
    shift
    scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    qt=$("$scripts/build-qt-mingw")
    cmake -S "$scripts/.." -B "$folder" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$scripts/../cmake/mingw-w64.cmake" -DTALMOOR_QT_MINGW="$qt" \
        -DTALMOOR_BUILD_WINDOW=ON "$@" >/dev/null
}

# talmoor_project_version FOLDER: the project's version, as configured in that build folder.
talmoor_project_version() {
    sed -nE 's/^CMAKE_PROJECT_VERSION:STATIC=(.*)$/\1/p' "$1/CMakeCache.txt"
}
