#!/usr/bin/env bash
# Lists what the viewer needs to run on a machine that has only a C library and a desktop: its
# shared-library closure as ldd resolves it here, less the libraries that must come from the
# running system (the C library family and the graphics driver interfaces), the Qt plugins it
# uses, the three ImageMagick writers it uses, the captions' font, and the decode helper the
# viewer decodes every picture through (with what it needs). Writes the list that
# kn_runtime_packer reads:
#   collect-runtime.sh VIEWER FONTS_CONF LIST DECODE_HELPER
set -euo pipefail
viewer=$1 fonts_conf=$2 list=$3 helper=$4

# Libraries every Linux desktop provides and that must match its kernel, C library or graphics
# driver: never carried.
excluded='^(ld-linux.*|libc|libm|libmvec|libpthread|libdl|librt|libresolv|libutil|libanl|libnsl|libBrokenLocale|libthread_db|libGL|libEGL|libGLX|libGLdispatch|libGLESv1_CM|libGLESv2|libOpenGL|libdrm|libgbm|libvulkan)\.so(\..*)?$'

qtcore=$(ldd "$viewer" | awk '$1 ~ /^libQt6Core\.so/ {print $3}')
[ -n "$qtcore" ] || { echo "collect-runtime: the viewer does not link Qt 6" >&2; exit 1; }
plugins=$(dirname "$(readlink -f "$qtcore")")/qt6/plugins
magick=$(ldd "$viewer" | awk '$1 ~ /^libMagickCore-6/ {print $3}')

body=$(mktemp)
trap 'rm -f "$body"' EXIT
add() {  # name source mode
  printf '%s\t%s\t%s\n' "$1" "$(readlink -f "$2")" "$3" >> "$body"
}

objects=("$viewer")
# The decode helper, at the runtime's top, where the viewer looks for it.
add "$(basename "$helper")" "$helper" 700
objects+=("$helper")
# Platforms: X11, Wayland where Qt's plugin is installed, and offscreen; X11's GL integrations;
# printing; the compose input context; the image formats the viewer reads (JPEG).
for p in platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqoffscreen.so \
         xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so \
         printsupport/libcupsprintersupport.so \
         platforminputcontexts/libcomposeplatforminputcontextplugin.so \
         imageformats/libqjpeg.so; do
  if [ -f "$plugins/$p" ]; then
    add "plugins/$p" "$plugins/$p" 600
    objects+=("$plugins/$p")
  fi
done
# Wayland's shell integrations come with its platform plugin.
for d in wayland-shell-integration wayland-decoration-client wayland-graphics-integration-client; do
  for p in "$plugins/$d"/*.so; do
    [ -f "$p" ] || continue
    add "plugins/$d/$(basename "$p")" "$p" 600
    objects+=("$p")
  done
done
# ImageMagick loads its format modules when a format is first used: the viewer writes GIF, TGA
# and PCX through it.
if [ -n "$magick" ]; then
  coders=$(ls -d "$(dirname "$(readlink -f "$magick")")"/ImageMagick-6*/modules-Q16/coders | head -1)
  for c in gif tga pcx; do
    add "magick/$c.so" "$coders/$c.so" 600
    add "magick/$c.la" "$coders/$c.la" 600
    objects+=("$coders/$c.so")
  done
fi

# The shared-library closure of all of them, one copy of each library under its soname.
declare -A seen=()
for o in "${objects[@]}"; do
  while read -r soname path; do
    [[ "$soname" =~ $excluded ]] && continue
    [ -n "${seen[$soname]:-}" ] && continue
    [ -f "$path" ] || { echo "collect-runtime: $o needs $soname, which is not found" >&2; exit 1; }
    seen[$soname]=1
    add "lib/$soname" "$path" 600
  done < <(ldd "$o" | awk '$2 == "=>" && $3 ~ /^\// {print $1, $3}')
done

# The captions' font, and a fontconfig file that adds it to the system's fonts.
while read -r font; do
  add "fonts/$(basename "$font")" "$font" 600
done < <(fc-list Carlito file | sed 's/: *$//' | sort)
grep -q '^fonts/Carlito' "$body" || { echo "collect-runtime: the Carlito font is not installed" >&2; exit 1; }
add fonts/fonts.conf "$fonts_conf" 600

sort -o "$body" "$body"
# The pack's name: a hash of every name and content, so that another build gets another folder.
id=$(while IFS=$'\t' read -r name source mode; do
       printf '%s %s %s\n' "$name" "$mode" "$(sha256sum < "$source" | cut -c1-64)"
     done < "$body" | sha256sum | cut -c1-64)
libc=$(getconf GNU_LIBC_VERSION | awk '{print $2}')
{ printf '%s\t%s\n' "$id" "$libc"; cat "$body"; } > "$list.part"
mv "$list.part" "$list"
