# shellcheck shell=bash
# Sourced by check-installer (after checks.sh and wine-prefix.sh): msiexec runs, and what an
# install, upgrade or removal must leave in the prefix that WINEPREFIX names. The caller sets work,
# the work folder, where each msiexec run leaves its log under its name, and drive, the prefix's
# drive C.
work=${work:?the work folder}
drive=${drive:?the drive C of the prefix}

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
product_key='HKLM\Software\Talmoor Version Config'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'

unix_path() { winepath -u "$1" 2>/dev/null; }

# The value of a registry entry, as reg prints it after the name and type. A query that fails is
# asked twice more, a little later: Wine's reg now and then fails on a value that is there.
registry_value() {
    local answer attempt
    for attempt in 1 2 3; do
        if answer=$(wine reg query "$1" /v "$2" 2>/dev/null); then
            break
        fi
        [ "$attempt" -lt 3 ] && sleep 0.5
    done
    tr -d '\r' <<<"$answer" | sed -nE "s/^ +$2 +REG_[A-Z_]+ +//p"
}
# The text of a REG_SZ value as it is, whatever its characters: reg query would squeeze it into
# the console's code page, so the key is exported (in UTF-16) and the value read from that.
exported_value() {
    local exported=$work/exported.reg
    wine reg export "$1" "$(winepath -w "$exported")" /y >/dev/null 2>&1 || return 0
    python3 - "$exported" "$2" <<'DECODE'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read()
found = re.search(r'^"%s"="(.*)"$' % re.escape(sys.argv[2]), text, re.MULTILINE)
print(found.group(1).replace("\\\\", "\\").replace('\\"', '"') if found else "")
DECODE
}

# The entries of the system's PATH, one a line. reg query would squeeze them into the console's
# code page, so the key is exported (in UTF-16) and the value decoded from its bytes. Wine's
# msiexec leaves the separator behind when it takes an entry away, so empty entries are no entries.
system_path() {
    local exported=$work/environment.reg
    wine reg export "$environment_key" "$(winepath -w "$exported")" /y >/dev/null 2>&1 || return 0
    python3 - "$exported" <<'DECODE'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read().replace("\\\n", "")
expandable = re.search(r'^"PATH"=hex\(2\):([0-9a-f, ]*)$', text, re.IGNORECASE | re.MULTILINE)
plain = re.search(r'^"PATH"="(.*)"$', text, re.IGNORECASE | re.MULTILINE)
if expandable:
    value = bytes.fromhex(re.sub("[, ]", "", expandable.group(1))).decode("utf-16-le")
else:
    value = plain.group(1).replace("\\\\", "\\") if plain else ""
print("\n".join(entry for entry in value.rstrip("\0").split(";") if entry))
DECODE
}

# The uninstall entries whose display name is the product's and that the program list shows
# (Windows Installer's own entry of the product is marked as a system component, hidden).
product_entries() {
    local entry
    wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -F "\\Uninstall\\" |
        while read -r entry; do
            [ "$(registry_value "$entry" DisplayName)" = "Talmoor Version Config" ] &&
                [ "$(registry_value "$entry" SystemComponent)" != 0x1 ] && echo "$entry"
        done
    return 0
}

# snapshot FOLDER: the prefix's files outside the system folder, its uninstall entries and the
# system's PATH, to compare with after a removal.
snapshot() {
    mkdir -p "$1"
    (cd "$drive" && find . -path ./windows -prune -o -print | sort) >"$1/files.txt"
    wine reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | sort >"$1/uninstall.txt"
    system_path >"$1/path.txt"
}

# run_msiexec NAME ACTION MSI PROPERTY...: a silent msiexec run with its log in $work/NAME.log;
# its exit status is the run's.
run_msiexec() {
    local name=$1 action=$2 package=$3
    shift 3
    local status=0
    timeout 300 wine msiexec "$action" "$(winepath -w "$package")" "$@" /qn \
        /l*v "$(winepath -w "$work/$name.log")" >/dev/null 2>&1 || status=$?
    return "$status"
}
# The log as text (Windows Installer may write it in UTF-16).
log_text() { tr -d '\0' <"$work/$1.log" 2>/dev/null; }

# expect_files ZIP FOLDER CONTEXT: FOLDER holds what the zip's one folder holds, but its README.
expect_files() {
    local package=$1 folder
    folder=$(unix_path "$2")
    local top
    top=$(basename "$package" -portable.zip)
    for file in talmoor-version-config.exe talmoor-stamp.exe LICENSE.txt THIRD-PARTY-NOTICES.txt; do
        cmp -s "$folder/$file" <(unzip -p "$package" "$top/$file") ||
            fail "$file in $2 is missing or not the one in ${package##*/} ($3)"
    done
}

# The version a package is of: talmoor-version-config-<version>-x64-portable.zip.
zip_version() { basename "$1" | sed -E 's/^talmoor-version-config-(.*)-x64-portable\.zip$/\1/'; }

# The value of a package's property.
package_property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"; }

# expect_single_entry MSI ZIP FOLDER CONTEXT: the program list shows the product once, with the
# programs' full version, the install folder, a help link, and the removal of this package.
expect_single_entry() {
    local package=$1 archive=$2 folder=${3%\\}\\ context=$4 entries version
    mapfile -t entries < <(product_entries)
    if [ "${#entries[@]}" -ne 1 ]; then
        fail "${#entries[@]} uninstall entries of the product ($context): ${entries[*]}"
        return
    fi
    version=$(zip_version "$archive")
    [ "$(registry_value "${entries[0]}" DisplayVersion)" = "$version" ] ||
        fail "the uninstall entry names version $(registry_value "${entries[0]}" DisplayVersion), not $version ($context)"
    [ "$(exported_value "${entries[0]}" InstallLocation)" = "$folder" ] ||
        fail "the uninstall entry names the folder $(exported_value "${entries[0]}" InstallLocation), not $folder ($context)"
    [[ "$(registry_value "${entries[0]}" HelpLink)" == https://*README* ]] ||
        fail "the uninstall entry's help link is \"$(registry_value "${entries[0]}" HelpLink)\" ($context)"
    local removal expected_removal
    removal=$(registry_value "${entries[0]}" UninstallString)
    expected_removal="MsiExec.exe /X$(package_property "$package" ProductCode)"
    [ "$removal" = "$expected_removal" ] ||
        fail "the uninstall entry removes with \"$removal\", not \"$expected_removal\" ($context)"
}

# expect_on_path FOLDER on-path|off-path CONTEXT: the folder on the system's PATH once, or not.
expect_on_path() {
    local folder=${1%\\} want=$2 context=$3 count
    count=$(system_path | sed 's/\\$//' | grep -cxF "$folder" || true)
    if [ "$want" = on-path ] && [ "$count" -ne 1 ]; then
        fail "$folder is on the PATH $count times ($context): $(system_path | tr '\n' ';')"
    elif [ "$want" = off-path ] && [ "$count" -ne 0 ]; then
        fail "$folder is on the PATH though it was asked not to be ($context)"
    fi
}

# expect_installed NAME MSI ZIP FOLDER on-path|off-path [PROPERTY...]: msiexec /i works, and the
# package's release is installed in FOLDER.
expect_installed() {
    local name=$1 package=$2 archive=$3 folder=$4 path_wish=$5 action=/i
    shift 5
    if ! run_msiexec "$name" "$action" "$package" "$@"; then
        fail "msiexec $action ${package##*/} ($name) failed: $(log_text "$name" | tail -n 20)"
        return
    fi
    expect_files "$archive" "$folder" "$name"
    expect_single_entry "$package" "$archive" "$folder" "$name"
    expect_on_path "$folder" "$path_wish" "$name"
    local version answer
    version=$(zip_version "$archive")
    answer=$(cd "$work" && timeout 120 wine "$folder\\talmoor-stamp.exe" --version 2>/dev/null | tr -d '\r') || true
    [ "$answer" = "talmoor-stamp $version" ] ||
        fail "the installed talmoor-stamp.exe --version said \"$answer\", not \"talmoor-stamp $version\" ($name)"
    local versions
    versions=$(msiinfo export "$package" File | tr -d '\r' | awk -F '\t' '$3 ~ /\.exe$/ {print $3, $5}' | sort)
    [ "$versions" = "talmoor-stamp.exe $version"$'\n'"talmoor-version-config.exe $version" ] ||
        fail "the File table gives the programs the versions $versions ($name)"
}

# expect_refused NAME MSI MESSAGE: msiexec /i fails, and the package's launch conditions hold the
# message. (Windows writes the message into the log; Wine's msiexec does not, so the message is
# read from the package and the refusal from what msiexec does.)
expect_refused() {
    local name=$1 package=$2 message=$3
    if run_msiexec "$name" /i "$package"; then
        fail "${package##*/} installed where it should be refused ($name)"
    fi
    msiinfo export "$package" LaunchCondition | tr -d '\r' | cut -f 2 | grep -qxF "$message" ||
        fail "no launch condition of ${package##*/} says \"$message\" ($name)"
}

# expect_path_choice_refused NAME MSI VALUE: msiexec /i with ADD_TO_PATH=VALUE fails, and the
# package's error action for it says which values it takes.
expect_path_choice_refused() {
    local name=$1 package=$2 value=$3
    if run_msiexec "$name" /i "$package" "ADD_TO_PATH=$value"; then
        fail "${package##*/} installed with ADD_TO_PATH=$value ($name)"
    fi
    msiinfo export "$package" CustomAction | tr -d '\r' | awk -F '\t' '$2 == 19 {print $4}' |
        grep -qF 'ADD_TO_PATH must be 1, 0, yes, no, true or false (in any case), not "[ADD_TO_PATH]".' ||
        fail "no error action of ${package##*/} tells the values ADD_TO_PATH takes ($name)"
}

expect_shortcut() {
    # The machine's Start menu, where Windows puts a per-machine product's shortcuts; Wine 8's
    # msiexec takes the user's for them all the same, so either is taken, and the package is
    # checked to ask for a per-machine install.
    local candidate shortcut=
    for candidate in "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" \
        "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; do
        [ -f "$candidate/Talmoor Version Config.lnk" ] && shortcut="$candidate/Talmoor Version Config.lnk"
    done
    if [ -z "$shortcut" ]; then
        fail "no Start-menu shortcut: $(cd "$drive" && find . -iname '*.lnk' | tr '\n' ' ')"
        return
    fi
    # A shell link names its target's path in UTF-16.
    iconv -f UTF-16LE -t UTF-8 "$shortcut" 2>/dev/null | tr -d '\0' |
        grep -aqF 'Talmoor Version Config\talmoor-version-config.exe' ||
        strings -a "$shortcut" | grep -qF 'talmoor-version-config.exe' ||
        fail "the Start-menu shortcut does not lead to the window"
    # Its working folder: the user's Documents, as Windows Installer resolves PersonalFolder.
    local documents
    documents=$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')\\Documents
    { strings -a "$shortcut"; strings -a -e l "$shortcut"; } | grep -qiF "$documents" ||
        fail "the Start-menu shortcut does not start in $documents: $({ strings -a "$shortcut"; strings -a -e l "$shortcut"; } | tr '\n' ' ')"
}

# expect_removed SNAPSHOT CONTEXT: the prefix is as the snapshot found it.
expect_removed() {
    local before=$1 context=$2 after
    after=$(mktemp -d "$work/after-XXXXXX")
    snapshot "$after"
    local left
    left=$(comm -13 "$before/files.txt" "$after/files.txt")
    [ -z "$left" ] || fail "left behind ($context): $left"
    cmp -s "$before/uninstall.txt" "$after/uninstall.txt" ||
        fail "the uninstall entries are not as before ($context): $(diff "$before/uninstall.txt" "$after/uninstall.txt" | tr '\n' ' ')"
    cmp -s "$before/path.txt" "$after/path.txt" ||
        fail "the PATH is not as before ($context): $(tr '\n' ';' <"$after/path.txt")"
    wine reg query "$product_key" >/dev/null 2>&1 && fail "the key $product_key is still there ($context)"
    return 0
}

# expect_uninstalled NAME MSI SNAPSHOT: msiexec /x works and leaves the prefix as the snapshot
# found it.
expect_uninstalled() {
    local name=$1 package=$2 before=$3
    run_msiexec "$name" /x "$package" || fail "msiexec /x ${package##*/} ($name) failed: $(log_text "$name" | tail -n 20)"
    expect_removed "$before" "$name"
}
