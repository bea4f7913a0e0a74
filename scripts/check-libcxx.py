#!/usr/bin/env python3
"""Compiles every source of a configured build once more with clang and libc++, syntax only.

A Mac builds with Apple clang and libc++, without -fexperimental-library. Qt here is built
against libstdc++, so nothing can be linked that way; parsing and instantiating every file
finds what a Mac's compiler would refuse. Each command is the build's own (defines, include
folders, moc's output) from compile_commands.json, with the compiler and the standard library
swapped.

Without MAC_SYSROOT each file is parsed once against this machine's C library (a file whose
preprocessed text and command passed before is not parsed again). With MAC_SYSROOT, a folder of
macOS headers (C library, POSIX, Mach, libc++ under usr/include/c++/v1; an SDK on a Mac), each
file is compiled for arm64-apple-macos13 and x86_64-apple-macos13 by every compiler of
MAC_COMPILERS, or for the one chip a compiler names after a colon. The default,
"clang++-19 clang++-15:arm64": what the chips differ in, clang 19 sees; the oldest toolchain's
language and library are the same on both, and one more pass over every source would cost CI
minutes for nothing new ("clang++-15" alone compiles for both). A compiler named *-15 gets
LLVM 15's libc++ (the Command Line Tools of macOS 13 are built on it) in a copy of the sysroot
made under the build folder, from Debian's libc++-15-dev package (downloaded, not installed: it cannot stand
beside libc++-19-dev).
CHECK_ONLY=<regex> checks only the files whose path it matches.
Usage: check-libcxx.py <build folder> [jobs]
"""

import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

CXX = os.environ.get("LIBCXX_CXX", "clang++-19")
ADDED = ["-stdlib=libc++", "-fsyntax-only", "-Wall", "-Wextra", "-Werror"]
# Options of the build's own compiler that mean nothing here, or that would hide the check.
DROPPED = {"-Wno-maybe-uninitialized", "-fexperimental-library"}
MAC_TARGETS = ("arm64-apple-macos13", "x86_64-apple-macos13")
# Debian's Qt headers pick the Mac by themselves; only the mkspec folder names the platform.
LINUX_MKSPEC = re.compile(r"(.*/mkspecs/)linux-[^/]+$")
LIBCXX15_PACKAGES = ("libc++-15-dev", "libc++abi-15-dev")


def rewrite(entry, compiler=CXX, target=()):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    while args and Path(args[0]).name in ("ccache", "sccache"):
        args = args[1:]
    out = [compiler, *target]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c" and arg not in DROPPED and not arg.startswith("-stdlib="):
            out.append(LINUX_MKSPEC.sub(r"\1macx-clang", arg) if target else arg)
    return out + ADDED


def key(command, directory):
    """What the outcome depends on: the command and the preprocessed text."""
    pre = [a for a in command if a != "-fsyntax-only"] + ["-E", "-o", "-"]
    result = subprocess.run(pre, cwd=directory, capture_output=True)
    if result.returncode != 0:
        return None
    return hashlib.sha256("\0".join(command).encode() + b"\0" + result.stdout).hexdigest()


def check(entry, passed):
    command = rewrite(entry)
    digest = key(command, entry["directory"])
    if digest in passed:
        return entry["file"], 0, "", digest
    result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], result.returncode, result.stdout + result.stderr, digest


def libcxx15_sysroot(sysroot, build):
    """The sysroot with LLVM 15's libc++ in place of its own, made once under the build."""
    out = build / "mac-sysroot-libcxx15"
    headers = out / "usr/include/c++/v1"
    if (headers / "__config_site").exists():
        return out
    shutil.rmtree(out, ignore_errors=True)
    debs = build / "mac-libcxx15-debs"
    debs.mkdir(parents=True, exist_ok=True)
    subprocess.run(["apt-get", "download", *LIBCXX15_PACKAGES], cwd=debs, check=True,
                   capture_output=True)
    unpacked = debs / "root"
    for deb in debs.glob("*.deb"):
        subprocess.run(["dpkg-deb", "-x", str(deb), str(unpacked)], check=True)
    (out / "usr/include/c++").mkdir(parents=True)
    for item in (sysroot / "usr/include").iterdir():
        if item.name != "c++":
            (out / "usr/include" / item.name).symlink_to(item.resolve())
    for item in sysroot.iterdir():
        if item.name != "usr":
            (out / item.name).symlink_to(item.resolve())
    shutil.copytree(unpacked / "usr/lib/llvm-15/include/c++/v1", headers)
    # As Apple configures it: availability annotations on, so what macOS 13's libc++ lacks is
    # refused; pthread threads (Debian's header names none for a foreign target).
    site = headers / "__config_site"
    text = site.read_text()
    text = text.replace("#define _LIBCPP_HAS_NO_VENDOR_AVAILABILITY_ANNOTATIONS", "")
    text = text.replace("/* #undef _LIBCPP_HAS_THREAD_API_PTHREAD */",
                        "#define _LIBCPP_HAS_THREAD_API_PTHREAD")
    site.write_text(text)
    return out


def mac_variants(sysroot, build):
    variants = []
    for spec in os.environ.get("MAC_COMPILERS", "clang++-19 clang++-15:arm64").split():
        compiler, _, only = spec.partition(":")
        root = libcxx15_sysroot(sysroot, build) if compiler.endswith("-15") else sysroot
        flags = ["-isysroot", str(root)]
        if (root / "usr/include/c++/v1").is_dir():
            flags += ["-nostdinc++", "-isystem", str(root / "usr/include/c++/v1")]
        flags += ["-isystem", str(root / "opt/homebrew/include"), "-ferror-limit=20"]
        for target in MAC_TARGETS:
            if not only or target.startswith(only + "-"):
                variants.append((compiler, target, ["-target", target, *flags]))
    return variants


def check_mac(entries, variants, jobs):
    def one(job):
        entry, (compiler, target, flags) = job
        command = rewrite(entry, compiler, flags)
        result = subprocess.run(command, cwd=entry["directory"], capture_output=True, text=True)
        return f"{entry['file']} ({compiler}, {target})", result.returncode, result.stdout + result.stderr

    jobs_list = [(e, v) for v in variants for e in entries]
    failed = []
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, code, output in pool.map(one, jobs_list):
            if code != 0:
                failed.append(name)
                print(f"== {name}\n{output}", end="", flush=True)
    names = ", ".join(f"{c} {t}" for c, t, _ in variants)
    print(f"check-libcxx: {len(entries)} files for the Mac ({names}), {len(failed)} failed")
    return failed


def main():
    build = Path(sys.argv[1]).resolve()
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    entries = json.loads((build / "compile_commands.json").read_text())
    only = os.environ.get("CHECK_ONLY")
    if only:
        entries = [e for e in entries if re.search(only, e["file"])]
    root = Path(__file__).resolve().parent.parent
    tracked = subprocess.run(["git", "ls-files", "*.cpp"], cwd=root, capture_output=True,
                             text=True, check=True).stdout.split()
    compiled = {str(Path(e["file"]).resolve()) for e in entries}
    unchecked = [f for f in tracked if not only and str((root / f).resolve()) not in compiled]
    if os.environ.get("MAC_SYSROOT"):
        sysroot = Path(os.environ["MAC_SYSROOT"]).resolve()
        failed = check_mac(entries, mac_variants(sysroot, build), jobs)
    else:
        memo = build / "libcxx-passed.txt"
        passed = set(memo.read_text().split()) if memo.exists() else set()
        failed, now_passed = [], set()
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            for file, code, output, digest in pool.map(lambda e: check(e, passed), entries):
                if code != 0:
                    failed.append(file)
                    print(f"== {file}\n{output}", end="", flush=True)
                elif digest:
                    now_passed.add(digest)
        memo.write_text("\n".join(sorted(now_passed)) + "\n")
        print(f"check-libcxx: {len(entries)} files with {CXX} and libc++, {len(failed)} failed")
    for file in unchecked:
        print(f"check-libcxx: not compiled by the build, so not checked: {file}")
    for file in failed:
        print(f"check-libcxx: FAILED {file}")
    return 1 if failed or unchecked or not entries else 0


if __name__ == "__main__":
    sys.exit(main())
