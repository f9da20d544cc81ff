#!/usr/bin/env bash
# Without BUILD_TESTING the programs configure and build with none of the
# test dependencies in reach: no GoogleTest, no QtTest, no Xlib.
#   notesting_build_test.sh SOURCE_DIR WORK_DIR GENERATOR CXX_COMPILER JOBS
set -euo pipefail
source=$1 work=$2 generator=$3 cxx=$4 jobs=$5
# Fewer when the scripts were told to use fewer (JOBS=N).
if [[ "${JOBS:-}" =~ ^[1-9][0-9]*$ ]] && [ "$JOBS" -lt "$jobs" ]; then
    jobs=$JOBS
fi
log=$work/build.log
mkdir -p "$work"

cmake -S "$source" -B "$work" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON --no-warn-unused-cli >"$log" 2>&1 || { cat "$log"; exit 1; }
cmake --build "$work" -j "$jobs" >>"$log" 2>&1 || { cat "$log"; exit 1; }
for program in src/zandrel src/tool/zandrel-tool; do
    [ -x "$work/$program" ] || { echo "FAIL: no $program built" >&2; exit 1; }
done
echo "built without test dependencies: zandrel, zandrel-tool"
