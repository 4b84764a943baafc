#!/bin/sh
# Runs the built zvtool from a copy of the fixture game folder and checks its exit codes and output.
# usage: check_model.sh ZVTOOL FIXTURES
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$2"/. "$work"/
cd "$work" || exit 1
failures=0

expect() {  # expect CODE PATTERN-IN-OUTPUT ARGS...
    want=$1 pattern=$2
    shift 2
    "$tool" "$@" >out.txt 2>err.txt
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "zvtool $*: exit code $got, expected $want"; cat err.txt; failures=$((failures + 1))
    elif ! grep -q -- "$pattern" out.txt err.txt; then
        echo "zvtool $*: no \"$pattern\" in its output"; cat out.txt err.txt; failures=$((failures + 1))
    fi
}

expect 0 '"loaded": true' model 'Models\Box.mqo'
expect 0 '"name": "open"' model models/box.mqo
expect 0 '"Models\\\\Box.png"' --data Data model Models/Box.mqo
expect 1 'zvtool: cannot load Models/Missing.mqo' model Models/Missing.mqo
expect 1 '"loaded": false' model Models/Box.anim
expect 2 'usage: zvtool'
expect 2 'unknown command' frobnicate
expect 2 'usage: zvtool model FILE' model

if [ "$failures" -ne 0 ]; then
    echo "$failures zvtool checks failed"
    exit 1
fi
echo "zvtool checks passed"
