#!/usr/bin/env bash
# Finishes a bundle that macdeployqt filled: states the oldest macOS every Mach-O inside it loads
# on, signs it and, given a notary profile, notarizes and staples it. On a Mac only.
#   CODESIGN_IDENTITY  a signing identity ("Developer ID Application: …"); unset: ad hoc
#   NOTARY_PROFILE     a notarytool keychain profile (xcrun notarytool store-credentials)
# Usage: finish-bundle.sh <bundle.app>
set -euo pipefail
bundle=$1
plist="$bundle/Contents/Info.plist"

# The oldest macOS a Mach-O names, for each of its slices (one chip's may differ from the
# other's): LC_BUILD_VERSION's minos, or the older LC_VERSION_MIN_MACOSX. Nothing for a file
# that is no Mach-O.
minos() {
    local arch
    for arch in $(lipo -archs "$1" 2>/dev/null); do
        otool -arch "$arch" -l "$1" 2>/dev/null | awk '
            /cmd LC_BUILD_VERSION|cmd LC_VERSION_MIN_MACOSX/ { load = 1 }
            load && ($1 == "minos" || $1 == "version") { print $2; load = 0 }'
    done
}
stated=$(plutil -extract LSMinimumSystemVersion raw -o - "$plist")
floor=$stated
while IFS= read -r -d '' file; do
    for version in $(minos "$file"); do
        if [[ "$(printf '%s\n%s\n' "$floor" "$version" | sort -V | tail -1)" != "$floor" ]]; then
            floor=$version
            echo "${file#"$bundle/"} needs macOS $version"
        fi
    done
done < <(find "$bundle/Contents" -type f -print0)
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
    xcrun notarytool submit "$archive" --keychain-profile "$NOTARY_PROFILE" --wait
    rm -f "$archive"
    xcrun stapler staple "$bundle"
    spctl --assess --type execute --verbose=2 "$bundle"
fi
