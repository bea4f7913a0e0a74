#!/bin/bash
# scripts/install-deps.sh on a Mac, with stand-ins for the Mac's programs: a Homebrew that is
# only where its installer puts it (not on PATH) is found and asked for Qt's base, not the whole
# of Qt nor a python3 the system has; a Mac with no Homebrew is told where to get it, and one
# Homebrew no longer bottles for (older than macOS 15, or Intel) that building needs a newer Mac.
script="$1/scripts/install-deps.sh"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAILED: $*"; status=1; }

mac() { # <name> [macOS] [chip]: a Mac at $work/<name>, its programs in bin/, its / in root/
    local dir="$work/$1"
    mkdir -p "$dir/bin" "$dir/root/usr/bin" "$dir/root/usr/sbin"
    printf '#!/bin/sh\necho Darwin\n' >"$dir/bin/uname"
    printf '#!/bin/sh\necho %s\n' "${2:-15.7.2}" >"$dir/bin/sw_vers"
    printf '#!/bin/sh\necho /Library/Developer/CommandLineTools\n' >"$dir/bin/xcode-select"
    printf '#!/bin/sh\nexit 0\n' >"$dir/root/usr/bin/python3"
    # hw.optional.arm64 is 1 on Apple silicon; an Intel Mac has no such name.
    printf '#!/bin/sh\n[ %s = arm64 ] && echo 1 || exit 1\n' "${3:-arm64}" >"$dir/root/usr/sbin/sysctl"
    chmod +x "$dir/bin/"* "$dir/root/usr/bin/python3" "$dir/root/usr/sbin/sysctl"
}
run() { # <name>: runs the script on that Mac, output in <name>.out
    TOVR_DEPS_ROOT="$work/$1/root" PATH="$work/$1/bin:/usr/bin:/bin" \
        bash "$script" >"$work/$1.out" 2>&1
}

mac unlinked
mkdir -p "$work/unlinked/root/opt/homebrew/bin"
brew="$work/unlinked/root/opt/homebrew/bin/brew"
# Knows cmake already; records every install.
printf '#!/bin/sh\n[ "$1" = list ] && { [ "$3" = cmake ]; exit; }\necho "$*" >>"%s"\n' \
    "$work/installed" >"$brew"
chmod +x "$brew"
: >"$work/installed"
run unlinked || fail "brew at /opt/homebrew/bin only: $(cat "$work/unlinked.out")"
for formula in qtbase googletest google-benchmark tomlplusplus clang-format; do
    grep -qx "install $formula" "$work/installed" || fail "$formula was not installed"
done
for formula in cmake qt python3; do
    grep -qx "install $formula" "$work/installed" && fail "$formula was installed"
done

mac nobrew
run nobrew && fail "no Homebrew, yet it succeeded"
grep -q "Homebrew is needed" "$work/nobrew.out" || fail "no Homebrew: $(cat "$work/nobrew.out")"
for floor in "ventura 13.6.1 arm64" "sonoma 14.7.1 arm64" "intel 15.7.2 x86_64"; do
    read -r name version chip <<<"$floor"
    mac "$name" "$version" "$chip"
    cp "$brew" "$work/$name/bin/brew"
    run "$name" && fail "$name, yet it succeeded"
    grep -q "Building needs macOS 15 or later on Apple silicon" "$work/$name.out" ||
        fail "$name: $(cat "$work/$name.out")"
done
exit $status
