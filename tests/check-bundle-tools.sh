#!/bin/bash
# `make bundle` on a build configured before Homebrew's qttools was there: the bundle target
# says what to install, and once it is installed finds macdeployqt without a new configure or a
# deleted cache. Stand-ins for ditto, macdeployqt and the finishing script. Then the finishing
# script reads the oldest macOS of every slice of a universal Mach-O, not of one chip's only.
source="$1" cmake="$2"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }
mkdir -p "$work/bin"
printf '#!/bin/sh\ncp -R "$1" "$2"\n' >"$work/bin/ditto"
printf '#!/bin/sh\necho "$*" >"%s/finished"\n' "$work" >"$work/finish"
chmod +x "$work/bin/ditto" "$work/finish"
export PATH="$work/bin:/usr/bin:/bin"
if command -v macdeployqt >/dev/null; then
    echo "SKIPPED: macdeployqt is installed here"
    exit 77
fi
"$cmake" -S "$source/tests/bundle-tools" -B "$work/build" -DTOVR_SOURCE="$source" \
    -DFINISH="$work/finish" >"$work/configure.out" 2>&1 || fail "configure: $(cat "$work/configure.out")"

"$cmake" --build "$work/build" --target bundle >"$work/first.out" 2>&1 &&
    fail "no macdeployqt, yet the bundle was made"
grep -q "brew install qttools" "$work/first.out" || fail "not told what to install: $(cat "$work/first.out")"

printf '#!/bin/sh\necho "$*" >"%s/deployed"\n' "$work" >"$work/bin/macdeployqt"
chmod +x "$work/bin/macdeployqt"
"$cmake" --build "$work/build" --target bundle >"$work/second.out" 2>&1 ||
    fail "macdeployqt installed, yet: $(cat "$work/second.out")"
bundle="$work/build/bundle/App.app"
[ "$(cat "$work/deployed" 2>/dev/null)" = "$bundle -always-overwrite" ] || fail "macdeployqt was not run on the copy"
[ "$(cat "$work/finished" 2>/dev/null)" = "$bundle" ] || fail "the bundle was not finished"
[ -f "$bundle/Contents/Info.plist" ] || fail "the application was not copied"

# A universal library whose Intel slice needs macOS 14 where its arm64 one needs 13; otool
# without -arch shows the arm64 slice only, as on Apple silicon.
app="$work/Finished.app"
mkdir -p "$app/Contents/Frameworks"
: >"$app/Contents/Info.plist"
: >"$app/Contents/Frameworks/libQt.dylib"
cat >"$work/bin/lipo" <<'END'
#!/bin/sh
case "$2" in *.dylib) echo "x86_64 arm64" ;; *) exit 1 ;; esac
END
cat >"$work/bin/otool" <<'END'
#!/bin/sh
[ "$1 $2" = "-arch x86_64" ] && v=14.0 || v=13.0
printf '      cmd LC_BUILD_VERSION\n  cmdsize 32\n platform 1\n    minos %s\n' "$v"
END
printf '#!/bin/sh\n[ "$1" = -extract ] && echo 13.0 || echo "$*" >>"%s/plutil"\n' "$work" >"$work/bin/plutil"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/codesign"
chmod +x "$work/bin/"*
bash "$source/scripts/finish-bundle.sh" "$app" >"$work/finish.out" 2>&1 || fail "finish: $(cat "$work/finish.out")"
[ "$(cat "$work/plutil" 2>/dev/null)" = "-replace LSMinimumSystemVersion -string 14.0 $app/Contents/Info.plist" ] ||
    fail "the Intel slice's macOS 14 was not stated: $(cat "$work/finish.out")"
exit $status
