#!/usr/bin/env bash
# Prints tests/costs.txt from the account ctest keeps of a build's whole run: each test's
# seconds, which order the next runs (the longest first) and bound each test (twice them). The
# run should bound no test by the old account: configure with tests/costs.txt emptied of its
# lines and -DNORVA_TEST_TIMEOUT=1500, run ctest, then
#   scripts/test-costs.sh build-asan > tests/costs.txt
set -euo pipefail
data="${1:?usage: test-costs.sh <build folder>}/Testing/Temporary/CTestCostData.txt"
[ -r "$data" ] || { echo "test-costs.sh: no run recorded in $data" >&2; exit 1; }
cat <<'HEAD'
# The seconds each test took in a whole run of scripts/test.sh, which order the next runs and
# bound each test (cmake/NorvaTestCosts.cmake). Made from a run's own account:
#   scripts/test-costs.sh build-asan > tests/costs.txt
HEAD
# Lines "<test> <runs> <average seconds>" up to "---", after which the failed tests are listed; a
# name may hold blanks. A case named with its parameter's value ("  # GetParam() = <value>") is
# listed by its name alone, which stays the same when the value's printed form does not.
awk '$0 == "---" { exit } NF >= 3 { name = $0; sub(/ [^ ]+ [^ ]+$/, "", name); sub(/ +# GetParam\(\) = .*$/, "", name); printf "%s %.2f\n", name, $NF }' \
  "$data" | LC_ALL=C sort
