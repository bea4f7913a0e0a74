#!/usr/bin/env bash
# Finishes a bundle that macdeployqt filled: states the oldest macOS every Mach-O inside it loads
# on, signs it and, given a notary profile, notarizes and staples it. On a Mac only.
#   CODESIGN_IDENTITY  a signing identity ("Developer ID Application: …"); unset: ad hoc
#   NOTARY_PROFILE     a notarytool keychain profile (xcrun notarytool store-credentials)
# Usage: finish-bundle.sh <bundle.app>
set -euo pipefail
bundle=$(cd "$1" && pwd)
plist="$bundle/Contents/Info.plist"

# Written for the bash a Mac has (3.2): no associative arrays, and an empty array is expanded
# as ${a[@]+"${a[@]}"} under set -u.
tab=$'\t'

# A path with its "." and ".." taken out, as dyld reads it.
normalize() {
    local part out=()
    local IFS=/
    for part in $1; do
        case "$part" in
            "" | .) ;;
            ..) ((${#out[@]})) && unset "out[$((${#out[@]} - 1))]" ;;
            *) out+=("$part") ;;
        esac
    done
    printf '/%s\n' "${out[*]+"${out[*]}"}"
}

# One slice's load commands, a line each: "dylib <path>" for a library it loads, "rpath <path>"
# where it looks for @rpath, "minos <version>" for the oldest macOS it names (LC_BUILD_VERSION,
# or the older LC_VERSION_MIN_MACOSX).
load_commands() {
    otool -arch "$2" -l "$1" 2>/dev/null | awk '
        $1 == "cmd" { cmd = $2; next }
        (cmd == "LC_BUILD_VERSION" && $1 == "minos") ||
        (cmd == "LC_VERSION_MIN_MACOSX" && $1 == "version") { print "minos " $2; cmd = "" }
        cmd ~ /^LC_(LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD|LOAD_UPWARD)_DYLIB$/ && $1 == "name" {
            sub(/^[ \t]*name /, ""); sub(/ \(offset [0-9]+\)$/, ""); print "dylib " $0; cmd = "" }
        cmd == "LC_RPATH" && $1 == "path" {
            sub(/^[ \t]*path /, ""); sub(/ \(offset [0-9]+\)$/, ""); print "rpath " $0; cmd = "" }'
}

# The build's own rpaths (Homebrew's lib folder, the build tree) outlive macdeployqt and come
# before the bundle's: on the Mac that built it the bundle would load that Qt, not its own. Only
# rpaths inside the bundle stay.
while IFS= read -r -d '' file; do
    for arch in $(lipo -archs "$file" 2>/dev/null); do
        load_commands "$file" "$arch" | sed -n 's/^rpath //p'
    done | sort -u | while IFS= read -r rpath; do
        case "$rpath" in
            @executable_path* | @loader_path* | "$bundle"/*) ;;
            *) install_name_tool -delete_rpath "$rpath" "$file" ;;
        esac
    done
done < <(find "$bundle/Contents" -type f -print0)

executable="$bundle/Contents/MacOS/$(plutil -extract CFBundleExecutable raw -o - "$plist")"
# The executable's rpaths, "<arch> <rpath>" a line: dyld looks for @rpath in them too.
executable_rpaths=$(for arch in $(lipo -archs "$executable" 2>/dev/null); do
    load_commands "$executable" "$arch" | sed -n "s/^rpath /$arch /p"
done)

# `$1` with @executable_path and @loader_path (the folder of the file `$2`) spelled out.
expand() {
    case "$1" in
        @executable_path*) normalize "$bundle/Contents/MacOS/${1#@executable_path}" ;;
        @loader_path*) normalize "$(dirname "$2")/${1#@loader_path}" ;;
        *) normalize "$1" ;;
    esac
}
# What the library `$1` that `$2` loads is, as dyld finds it: the first place where it is, else
# "system" where a place is the system's (its libraries are in the shared cache, not on disk),
# else the one path it names, or nothing for an @rpath it finds nowhere. `rpaths` holds
# "<rpath><tab><file it came from>".
resolve() {
    local candidates=() rpath candidate
    if [[ "$1" == @rpath/* ]]; then
        for rpath in ${rpaths[@]+"${rpaths[@]}"}; do
            candidates+=("$(expand "${rpath%%"$tab"*}" "${rpath#*"$tab"}")/${1#@rpath/}")
        done
    else
        candidates=("$(expand "$1" "$2")")
    fi
    for candidate in ${candidates[@]+"${candidates[@]}"}; do
        [[ -e "$candidate" ]] && { echo "$candidate"; return; }
    done
    for candidate in ${candidates[@]+"${candidates[@]}"}; do
        [[ "$candidate" == /usr/lib/* || "$candidate" == /System/* ]] && { echo system; return; }
    done
    [[ "$1" == @rpath/* ]] || echo "${candidates[0]}"
}

# Every Mach-O inside, each chip's slice: what it loads must be inside the bundle or the
# system's own (macdeployqt can leave a reference to Homebrew's libraries and still succeed),
# and the oldest macOS it names sets the bundle's.
stated=$(plutil -extract LSMinimumSystemVersion raw -o - "$plist")
floor=$stated
outside=()
while IFS= read -r -d '' file; do
    for arch in $(lipo -archs "$file" 2>/dev/null); do
        loads=$(load_commands "$file" "$arch")
        rpaths=()
        while IFS= read -r rpath; do
            rpaths+=("$rpath$tab$file")
        done < <(sed -n 's/^rpath //p' <<<"$loads")
        if [[ "$file" != "$executable" ]]; then
            while IFS= read -r rpath; do
                rpaths+=("$rpath$tab$executable")
            done < <(sed -n "s/^$arch //p" <<<"$executable_rpaths")
        fi
        while IFS= read -r library; do
            found=$(resolve "$library" "$file")
            name="${file#"$bundle/"} ($arch) loads"
            if [[ -z "$found" ]]; then
                outside+=("$name $library, found neither in the bundle nor in the system")
            elif [[ "$found" != system && "$found" != "$bundle"/* ]]; then
                outside+=("$name $found")
            elif [[ "$found" != system && ! -e "$found" ]]; then
                outside+=("$name $found, which is not there")
            fi
        done < <(sed -n 's/^dylib //p' <<<"$loads")
        for version in $(sed -n 's/^minos //p' <<<"$loads"); do
            if [[ "$(printf '%s\n%s\n' "$floor" "$version" | sort -V | tail -1)" != "$floor" ]]; then
                floor=$version
                echo "${file#"$bundle/"} needs macOS $version"
            fi
        done
    done
done < <(find "$bundle/Contents" -type f -print0)
if ((${#outside[@]})); then
    printf '%s\n' "${outside[@]}" >&2
    echo "The bundle loads libraries from outside it, so it would not run on a Mac without them." >&2
    exit 1
fi
if [[ "$floor" != "$stated" ]]; then
    # A Qt built for a newer macOS (Homebrew's is built for the macOS it runs on) does not load
    # on an older one: the bundle says the truth rather than fail at its start.
    plutil -replace LSMinimumSystemVersion -string "$floor" "$plist"
    echo "This bundle needs macOS $floor or later: its Qt is built for it (the build asked for $stated)."
fi

if [[ -n "${CODESIGN_IDENTITY:-}" ]]; then
    # The hardened runtime and a secure timestamp: what notarization asks for.
    codesign --force --deep --options runtime --timestamp -s "$CODESIGN_IDENTITY" "$bundle"
else
    codesign --force --deep -s - "$bundle"
fi
codesign --verify --deep --strict --verbose=2 "$bundle"

if [[ -n "${NOTARY_PROFILE:-}" ]]; then
    if [[ -z "${CODESIGN_IDENTITY:-}" ]]; then
        echo "Notarizing needs a Developer ID signature: set CODESIGN_IDENTITY too." >&2
        exit 1
    fi
    archive="$(dirname "$bundle")/notarize.zip"
    ditto -c -k --keepParent "$bundle" "$archive"
    # `submit --wait` ends with 0 whatever the verdict: the verdict is read, and on any but
    # "Accepted" the notary's log says why, before stapler could only say it found no ticket.
    answer=$(xcrun notarytool submit "$archive" --keychain-profile "$NOTARY_PROFILE" --wait \
        --output-format json)
    rm -f "$archive"
    field() { sed -n 's/.*"'"$1"'" *: *"\([^"]*\)".*/\1/p' <<<"$answer" | head -1; }
    if [[ "$(field status)" != Accepted ]]; then
        echo "Notarization ended $(field status): $(field message)" >&2
        [[ -n "$(field id)" ]] &&
            xcrun notarytool log "$(field id)" --keychain-profile "$NOTARY_PROFILE" >&2
        exit 1
    fi
    xcrun stapler staple "$bundle"
    spctl --assess --type execute --verbose=2 "$bundle"
fi
