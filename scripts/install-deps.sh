#!/usr/bin/env bash
# Installs what the build and the test suite need, and nothing that is already there.
set -euo pipefail

if [[ "$(uname -s)" == "Darwin" ]]; then
  # TOVR_DEPS_ROOT stands for / in the script's own test.
  root="${TOVR_DEPS_ROOT:-}"
  # Building needs what Homebrew's Qt installs on: Homebrew bottles only macOS 15 and later on
  # Apple silicon. On an older macOS (Tier 3) it builds Qt from source with the whole of Xcode
  # or stops at "no bottle available!"; on Intel it no longer installs and has no new bottles.
  # The workflow's bundle, made with Qt's own binaries, runs on macOS 13 on both chips; building
  # here does not. hw.optional.arm64 is 1 on Apple silicon, also under Rosetta.
  version=$(sw_vers -productVersion)
  chip="Apple silicon"
  [[ "$("$root/usr/sbin/sysctl" -n hw.optional.arm64 2>/dev/null)" == 1 ]] || chip="an Intel processor"
  if ((${version%%.*} < 15)) || [[ "$chip" != "Apple silicon" ]]; then
    echo "Building needs macOS 15 or later on Apple silicon: Homebrew's Qt has bottles only" \
      "there, and this Mac has macOS $version on $chip. The application itself runs on" \
      "macOS 13 or later on both chips, from the universal bundle that the macOS workflow" \
      "builds with Qt's own binaries." >&2
    exit 1
  fi
  if ! xcode-select -p >/dev/null 2>&1; then
    echo "Apple's Command Line Tools are needed: xcode-select --install" >&2
    exit 1
  fi
  # Where Homebrew puts itself, also when the shell was never told (its "Next steps" not done).
  brew=$(command -v brew || true)
  for candidate in "$root/opt/homebrew/bin/brew" "$root/usr/local/bin/brew"; do
    [[ -z "$brew" && -x "$candidate" ]] && brew="$candidate"
  done
  if [[ -z "$brew" ]]; then
    echo "Homebrew is needed: https://brew.sh" >&2
    exit 1
  fi
  # Qt's base alone (the build uses Core, Network, Widgets); macdeployqt, for `make bundle`
  # only, is in qttools. git and curl come with the Command Line Tools and macOS, and so does
  # a python3 new enough for the suite's layering test.
  formulae=(cmake qtbase googletest google-benchmark tomlplusplus clang-format)
  [[ "${1:-}" == bundle ]] && formulae+=(qttools)
  "$root/usr/bin/python3" -c 'import sys; sys.exit(sys.version_info < (3, 8))' 2>/dev/null ||
    formulae+=(python3)
  for formula in "${formulae[@]}"; do
    "$brew" list --formula "$formula" >/dev/null 2>&1 || "$brew" install "$formula"
  done
  exit 0
fi

# xvfb, xauth and dbus-x11: the demo's test on a display without a session bus.
# at-spi2-core, openbox: the demo's test that hears a page change over the accessibility bus,
# as a screen reader does, in a window the window manager made active.
# fish, tmux: the login-shell read meets them in users' start-up files; gh: the sign-in checked
# against the real GitHub CLI.
# clang-format: `make format` and the formatting check before the suite.
# fonts-noto-color-emoji: the demo's Homebrew shows its 🍺.
# clang-19, libc++-19-dev, libc++abi-19-dev: `make check-libcxx` parses every source with clang
# and libc++, the compiler and standard library a Mac builds with; clang-15 compiles them as the
# oldest Command Line Tools do (LLVM 15's libc++ is unpacked by the check: it conflicts with 19's).
packages=(build-essential cmake qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          libtomlplusplus-dev zsh fish tmux gh git curl python3 fonts-dejavu-core
          fonts-noto-color-emoji xvfb xauth dbus-x11 at-spi2-core openbox clang-format clang-19
          libc++-19-dev libc++abi-19-dev clang-15)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
