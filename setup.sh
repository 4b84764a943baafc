#!/usr/bin/env bash
# Sets Zelvane up on a Debian 12 machine and then plays it or tests it:
#   ./setup.sh play   install what is missing, build, start the game
#   ./setup.sh test   install what is missing, build, run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-play}
case "$what" in
  play|test) ;;
  *) echo "usage: $0 play|test" >&2; exit 2 ;;
esac

# Debian packages: deps/debian.txt is the one list, one name a line.
missing=()
while read -r pkg; do
  pkg=${pkg%%#*}; pkg=${pkg//[[:space:]]/}
  [ -n "$pkg" ] || continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done < deps/debian.txt
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

if [ "$what" = play ]; then
  exec build/game/zelvane
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
set +e
ctest --test-dir build --output-on-failure -j "$jobs" 2>&1 | tee build/ctest.log
status=${PIPESTATUS[0]}
set -e
summary=$(grep -E '^[0-9]+% tests passed' build/ctest.log | tail -n 1)

# The same unit and headless tests again, built with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, every fault fatal. The media are borrowed from the build above.
# ZV_SANITIZE=0 skips this second pass for a quick local run.
if [ "${ZV_SANITIZE:-1}" != 0 ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=ON -DZV_SDL=OFF -DZV_BENCH=OFF \
        -DZV_MEDIA_FROM="$PWD/build/game"
  cmake --build build-asan -j "$jobs"
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  set +e
  ctest --test-dir build-asan --output-on-failure -j "$jobs" 2>&1 | tee build-asan/ctest.log
  asan_status=${PIPESTATUS[0]}
  set -e
  echo "== sanitizers: $(grep -E '^[0-9]+% tests passed' build-asan/ctest.log | tail -n 1)"
  [ "$asan_status" -eq 0 ] || status=$asan_status
fi
echo "$summary"
exit "$status"
