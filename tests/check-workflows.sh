#!/bin/sh
# Every workflow under .github/workflows names no runner GitHub has retired, and is one GitHub
# accepts (action-validator, from npm); that part is skipped, with a word why, where the
# validator is not installed. A workflow without a runner must fail it, so that a validator that
# passes anything is caught too.
cd "$1" || exit 1
status=0
for workflow in .github/workflows/*.yml .github/workflows/*.yaml; do
    [ -e "$workflow" ] || continue
    # A job on a retired runner waits for one that never comes.
    if grep -nE '(runs-on|runner):[[:space:]]*macos-1[1-4]([^0-9]|$)' "$workflow"; then
        echo "$workflow names a retired runner"
        status=1
    fi
done
if ! command -v action-validator >/dev/null 2>&1; then
    echo "action-validator is not installed (npm install -g @action-validator/cli): skipped"
    [ $status -eq 0 ] && exit 77
    exit $status
fi
for workflow in .github/workflows/*.yml .github/workflows/*.yaml; do
    [ -e "$workflow" ] || continue
    action-validator "$workflow" || { echo "$workflow is not a valid workflow"; status=1; }
done
broken=$(mktemp) || exit 1
trap 'rm -f "$broken"' EXIT
printf 'name: broken\non: push\njobs:\n  job:\n    steps:\n      - run: "true"\n' >"$broken"
if action-validator "$broken" >/dev/null 2>&1; then
    echo "action-validator passed a workflow whose job names no runner"
    status=1
fi
exit $status
