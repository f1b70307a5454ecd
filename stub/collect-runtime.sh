#!/usr/bin/env bash
# Lists what the viewer needs to run on a machine that has only a C library and a desktop: its
# shared-library closure as ldd resolves it here, less the libraries that must come from the
# running system (the C library family and the graphics driver interfaces), the Qt plugins it
# uses, the ImageMagick writers it uses, the captions' font, and the decode helper the viewer
# decodes every picture through (with what it needs). Writes the list that kn_runtime_packer
# reads, and beside it (in LIST.files/) the files the runtime needs in another form than this
# machine has them:
#   collect-runtime.sh VIEWER FONTS_CONF LIST DECODE_HELPER
set -euo pipefail
# A step that fails says which: the build shows only this output.
trap 'echo "collect-runtime: line $LINENO failed (exit $?): $BASH_COMMAND" >&2' ERR
viewer=$1 fonts_conf=$2 list=$3 helper=$4

# The programs whose shared-library closures the runtime carries.
programs=("$viewer" "$helper")
# Libraries that carried ones open by name while they run, which ldd does not see: Xlib loads
# Xcursor for the pointer's shapes.
loaded_libraries=(libXcursor.so.1)
# Qt's plugins, where this machine has them: X11 (with its GL integrations), Wayland and offscreen;
# printing; the compose and IBus input methods; the image formats the viewer reads (JPEG).
qt_plugins=(
  platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqoffscreen.so
  xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
  printsupport/libcupsprintersupport.so
  platforminputcontexts/libcomposeplatforminputcontextplugin.so
  platforminputcontexts/libibusplatforminputcontextplugin.so
  imageformats/libqjpeg.so
)
# Qt's plugin folders that come whole with the Wayland platform plugin.
qt_plugin_folders=(wayland-shell-integration wayland-decoration-client
                   wayland-graphics-integration-client)
# ImageMagick's format modules (coders) the viewer's Save writes with (codec/MagickCodec.cpp loads
# the same ones).
magick_coders=(gif tga pcx)

# Libraries every Linux desktop provides and that must match its kernel, C library or graphics
# driver: never carried.
excluded='^(ld-linux.*|libc|libm|libmvec|libpthread|libdl|librt|libresolv|libutil|libanl|libnsl|libBrokenLocale|libthread_db|libGL|libEGL|libGLX|libGLdispatch|libGLESv1_CM|libGLESv2|libOpenGL|libdrm|libgbm|libvulkan)\.so(\..*)?$'

qtcore=$(ldd "$viewer" | awk '$1 ~ /^libQt6Core\.so/ {print $3}')
[ -n "$qtcore" ] || { echo "collect-runtime: the viewer does not link Qt 6" >&2; exit 1; }
plugins=$(dirname "$(readlink -f "$qtcore")")/qt6/plugins
magick=$(ldd "$viewer" | awk '$1 ~ /^libMagickCore-6/ {print $3}')

body=$(mktemp)
trap 'rm -f "$body"' EXIT
made="$list.files"
rm -rf "$made"
mkdir -p "$made"
add() {  # name source mode
  printf '%s\t%s\t%s\n' "$1" "$(readlink -f "$2")" "$3" >> "$body"
}

declare -A seen=()
objects=("${programs[@]}")
# The decode helper, at the runtime's top, where the viewer looks for it.
add "$(basename "$helper")" "$helper" 700
for l in "${loaded_libraries[@]}"; do
  # awk reads to the end: a reader that left early would kill ldconfig with SIGPIPE while it
  # still writes, which pipefail makes a failure of the build whenever awk happens to win.
  path=$(ldconfig -p | awk -v l="$l" '$1 == l && /x86-64/ && path == "" {path = $NF} END {print path}')
  [ -n "$path" ] || { echo "collect-runtime: $l is not installed" >&2; exit 1; }
  add "lib/$l" "$path" 600
  seen[$l]=1
  objects+=("$path")
done
for p in "${qt_plugins[@]}"; do
  if [ -f "$plugins/$p" ]; then
    add "plugins/$p" "$plugins/$p" 600
    objects+=("$plugins/$p")
  fi
done
for d in "${qt_plugin_folders[@]}"; do
  for p in "$plugins/$d"/*.so; do
    [ -f "$p" ] || continue
    add "plugins/$d/$(basename "$p")" "$p" 600
    objects+=("$p")
  done
done

# ImageMagick loads a format module when the format is first used, through the module's libtool
# description (.la), which names the folder it was installed in: a carried description that still
# named it would load this machine's module wherever that folder exists. The carried ones say the
# module is not installed, so it is taken from beside the description. A security policy in the
# same folder (the viewer's configuration path) allows no other module.
if [ -n "$magick" ]; then
  coders=("$(dirname "$(readlink -f "$magick")")"/ImageMagick-6*/modules-Q16/coders)
  coders=${coders[0]}
  [ -d "$coders" ] || { echo "collect-runtime: ImageMagick's coders are not found" >&2; exit 1; }
  allowed=""
  for c in "${magick_coders[@]}"; do
    add "magick/$c.so" "$coders/$c.so" 600
    sed -e "s/^installed=.*/installed=no/" -e "s/^libdir=.*/libdir=''/" "$coders/$c.la" > "$made/$c.la"
    add "magick/$c.la" "$made/$c.la" 600
    objects+=("$coders/$c.so")
    allowed+="${allowed:+,}${c^^}"
  done
  cat > "$made/policy.xml" <<EOF
<policymap>
  <policy domain="module" rights="none" pattern="*" />
  <policy domain="module" rights="read|write" pattern="{$allowed}" />
</policymap>
EOF
  add magick/policy.xml "$made/policy.xml" 600
fi

# The shared-library closure of all of them, one copy of each library under its soname.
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
