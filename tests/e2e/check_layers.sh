#!/usr/bin/env bash
# Fails when game code reaches past the kit: only the SDL backend may include SDL, OpenGL or OpenAL.
set -u
root=${1:?source folder}
hits=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/|GL/|epoxy/|AL/|al\.h|alc\.h)' \
         "$root/src" "$root/tools" "$root/server" 2>/dev/null | grep -v "^$root/src/kit/sdl/")
if [ -n "$hits" ]; then
  echo "platform headers outside the SDL backend:"
  echo "$hits"
  exit 1
fi
echo "layering ok"
