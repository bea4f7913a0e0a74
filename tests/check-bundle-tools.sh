#!/bin/bash
# `make bundle` on a build configured before Homebrew's qttools was there: the bundle target
# says what to install, and once it is installed finds macdeployqt without a new configure or a
# deleted cache. Stand-ins for ditto, macdeployqt and the finishing script. Then the finishing
# script reads the oldest macOS of every slice of a universal Mach-O, not of one chip's only,
# refuses a bundle that loads a library from outside it, and a notarization that was not
# accepted.
source="$1" cmake="$2"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }
mkdir -p "$work/bin"
printf '#!/bin/sh\n[ "$1" = -c ] && : >"$5" || cp -R "$1" "$2"\n' >"$work/bin/ditto"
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
# without -arch shows the arm64 slice only, as on Apple silicon. The executable finds it through
# its rpath, and it loads the system's libraries and one beside it.
app="$work/Finished.app"
mkdir -p "$app/Contents/Frameworks" "$app/Contents/MacOS" "$work/loads"
: >"$app/Contents/Info.plist"
: >"$app/Contents/MacOS/App"
: >"$app/Contents/Frameworks/libQt.dylib"
: >"$app/Contents/Frameworks/libpcre.dylib"
cat >"$work/bin/lipo" <<'END'
#!/bin/sh
case "$2" in *.dylib | */MacOS/*) echo "x86_64 arm64" ;; *) exit 1 ;; esac
END
# Each file's load commands are loads/<its name>.
cat >"$work/bin/otool" <<END
#!/bin/sh
[ "\$1 \$2" = "-arch x86_64" ] && v=14.0 || v=13.0
printf '      cmd LC_BUILD_VERSION\n  cmdsize 32\n platform 1\n    minos %s\n' "\$v"
for file; do :; done
cat "$work/loads/\${file##*/}" 2>/dev/null || true
END
loads() { # <file> <kind> <path>...: that file's load commands
    local file=$1 kind=$2
    shift 2
    for path; do
        printf '          cmd %s\n      cmdsize 56\n         %s %s (offset 24)\n' "$kind" \
            "$([ "$kind" = LC_RPATH ] && echo path || echo name)" "$path"
    done >>"$work/loads/$file"
}
loads App LC_RPATH @executable_path/../Frameworks
loads App LC_LOAD_DYLIB @rpath/libQt.dylib /usr/lib/libSystem.B.dylib
loads libQt.dylib LC_ID_DYLIB @rpath/libQt.dylib
loads libQt.dylib LC_LOAD_DYLIB @loader_path/libpcre.dylib \
    /System/Library/Frameworks/AppKit.framework/Versions/C/AppKit
# Deletes one rpath from a file's load commands, as install_name_tool does.
cat >"$work/bin/install_name_tool" <<END
#!/bin/sh
[ "\$1" = -delete_rpath ] || exit 1
awk -v path="\$2" '{ block[++n] = \$0 }
    n == 3 { if (!(block[1] ~ /LC_RPATH/ && block[3] ~ " path " path " ")) print block[1] "\\n" block[2] "\\n" block[3]; n = 0 }' \
    "$work/loads/\${3##*/}" >"$work/loads.new" && mv "$work/loads.new" "$work/loads/\${3##*/}"
END
cat >"$work/bin/plutil" <<END
#!/bin/sh
case "\$1 \$2" in "-extract CFBundleExecutable") echo App ;; -extract*) echo 13.0 ;;
*) echo "\$*" >>"$work/plutil" ;; esac
END
printf '#!/bin/sh\necho codesign "$*" >>"%s/signed"\n' "$work" >"$work/bin/codesign"
chmod +x "$work/bin/"*
finish() { bash "$source/scripts/finish-bundle.sh" "$app" >"$work/finish.out" 2>&1; }
# The build's rpath to Homebrew's Qt, before the bundle's own: taken out, so the bundle loads its own.
mkdir -p "$work/homebrew/lib"
: >"$work/homebrew/lib/libQt.dylib"
mv "$work/loads/App" "$work/loads/App.own"
loads App LC_RPATH "$work/homebrew/lib"
cat "$work/loads/App.own" >>"$work/loads/App"
finish || fail "finish: $(cat "$work/finish.out")"
grep -q homebrew "$work/loads/App" && fail "the build's rpath was left in the executable"
[ "$(cat "$work/plutil" 2>/dev/null)" = "-replace LSMinimumSystemVersion -string 14.0 $app/Contents/Info.plist" ] ||
    fail "the Intel slice's macOS 14 was not stated: $(cat "$work/finish.out")"

# Homebrew's libraries left behind: by path, and through an rpath the bundle does not hold.
loads libQt.dylib LC_RPATH /opt/homebrew/lib
loads libQt.dylib LC_LOAD_DYLIB /opt/homebrew/opt/icu4c/lib/libicuuc.76.dylib @rpath/libzstd.1.dylib
rm -f "$work/signed"
finish && fail "a bundle that loads Homebrew's libraries was finished"
for library in /opt/homebrew/opt/icu4c/lib/libicuuc.76.dylib @rpath/libzstd.1.dylib; do
    grep -q "Frameworks/libQt.dylib (arm64) loads $library" "$work/finish.out" ||
        fail "$library was not named: $(cat "$work/finish.out")"
done
grep -qE 'libpcre|libSystem|AppKit|libQt\.dylib$' "$work/finish.out" &&
    fail "what the bundle holds or the system has was named: $(cat "$work/finish.out")"
[ -e "$work/signed" ] && fail "the bundle was signed"

# A notarization that ends Invalid (notarytool still exits 0) is not stapled, and its log is shown.
rm "$work/loads/libQt.dylib"
cat >"$work/bin/xcrun" <<END
#!/bin/sh
case "\$1 \$2" in
"notarytool submit") echo '{"id":"4b1e","message":"Processing complete","status":"Invalid"}' ;;
"notarytool log") echo "log of \$3: The executable does not have the hardened runtime enabled." ;;
*) echo "\$*" >>"$work/stapled" ;;
esac
END
printf '#!/bin/sh\nexit 0\n' >"$work/bin/spctl"
chmod +x "$work/bin/"*
CODESIGN_IDENTITY="Developer ID Application: Test" NOTARY_PROFILE=test finish &&
    fail "an Invalid notarization was taken for done"
grep -q "log of 4b1e: The executable does not have the hardened runtime" "$work/finish.out" ||
    fail "the notary's log was not shown: $(cat "$work/finish.out")"
[ -e "$work/stapled" ] && fail "an Invalid notarization was stapled"
exit $status
