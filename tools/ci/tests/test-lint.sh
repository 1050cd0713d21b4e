#!/usr/bin/env bash
# The workflow linter: the project's workflows pass; a workflow with an
# unknown runner label and a misspelt context property fails on both, and a
# label declared in the configuration is accepted while the other finding
# still fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
lint=$root/tools/ci/lint-workflows.sh
fixture=tools/ci/tests/unknown-label.yml
config=$(mktemp)
trap 'rm -f "$config"' EXIT
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; fail=1; fi; }

out=$("$lint" 2>&1); rc=$?
echo "$out"
check "the project's workflows pass" '[ $rc = 0 ]'

out=$(LINT_CONFIG=/nonexistent "$lint" "$fixture" 2>&1); rc=$?
check "an unknown label fails" '[ $rc = 1 ] && grep -q "label \"windows-2031\" is unknown" <<<"$out"'
check "a misspelt property fails" 'grep -q "property \"repositry\" is not defined" <<<"$out"'

printf 'self-hosted-runner:\n  labels:\n    - windows-2031  # a newer image\n' >"$config"
out=$(LINT_CONFIG=$config "$lint" "$fixture" 2>&1); rc=$?
check "a declared label is accepted" '! grep -q "windows-2031" <<<"$out"'
check "the other finding still fails" '[ $rc = 1 ] && grep -q "repositry" <<<"$out"'
exit $fail
