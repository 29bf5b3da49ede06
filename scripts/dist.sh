#!/usr/bin/env bash
# Packs what ships into one zip per system, each with a short install note:
#   Vesk-VERSION-windows-x64.zip: Vesk.vst3 and the stand-alone Vesk.exe;
#   Vesk-VERSION-linux-x86_64.zip: Vesk.vst3, Vesk.lv2, the stand-alone Vesk and vesk-render.
# The binaries are stripped copies of the builds' own.
#   scripts/dist.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR OUTPUT_DIR
set -euo pipefail
linux_build=$(cd "${1:?linux build folder}" && pwd)
windows_build=$(cd "${2:?windows build folder}" && pwd)
mkdir -p "${3:?output folder}"
output=$(cd "$3" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_build/CMakeCache.txt")
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

# zip PACKAGE_FOLDER: the folder's contents, under the folder's name, into OUTPUT_DIR.
pack() {
  local folder=$1 name
  name=$(basename "$folder")
  rm -f "$output/$name.zip"
  (cd "$(dirname "$folder")" && cmake -E tar cf "$output/$name.zip" --format=zip "$name")
  echo "dist: $output/$name.zip ($(du -k "$output/$name.zip" | cut -f1) KiB)"
}

windows="$staging/Vesk-$version-windows-x64"
mkdir -p "$windows"
cp -r "$windows_build/Vesk_artefacts/Release/VST3/Vesk.vst3" "$windows_build/Vesk_artefacts/Release/Standalone/Vesk.exe" "$windows/"
x86_64-w64-mingw32-strip "$windows/Vesk.exe" "$windows/Vesk.vst3/Contents/x86_64-win/Vesk.vst3"
# Both carry DejaVu Sans, whose licence asks to travel with it.
cp /usr/share/doc/fonts-dejavu-core/copyright "$windows/DejaVu-fonts-licence.txt"
cat > "$windows/INSTALL.txt" <<EOF
Vesk $version for Windows (64-bit)

VST3 plug-in: copy the folder Vesk.vst3 (the whole folder) into
    C:\\Program Files\\Common Files\\VST3\\
and let your host scan for new plug-ins. The folder is what hosts look for; do not take the file
inside it out of it.

Stand-alone: Vesk.exe runs from wherever you put it. Choose the audio device under Options >
Audio/MIDI Settings; inputs 3 and 4 are the key (sidechain) input.

Both need nothing else installed: they use only what Windows itself has. They carry the DejaVu
Sans typeface for the editor's text; its licence is in DejaVu-fonts-licence.txt.
EOF
pack "$windows"

linux="$staging/Vesk-$version-linux-x86_64"
mkdir -p "$linux"
cp -r "$linux_build/Vesk_artefacts/Release/VST3/Vesk.vst3" "$linux_build/Vesk_artefacts/Release/LV2/Vesk.lv2" \
  "$linux_build/Vesk_artefacts/Release/Standalone/Vesk" "$linux_build/tools/vesk-render" "$linux/"
strip --strip-unneeded "$linux/Vesk.vst3/Contents/x86_64-linux/Vesk.so" "$linux/Vesk.lv2/libVesk.so"
strip "$linux/Vesk" "$linux/vesk-render"
libraries=$(objdump -p "$linux/Vesk" "$linux/vesk-render" "$linux/Vesk.vst3/Contents/x86_64-linux/Vesk.so" \
  | sed -n 's/^ *NEEDED *//p' | sort -u | tr '\n' ' ')
cat > "$linux/INSTALL.txt" <<EOF
Vesk $version for Linux (x86-64)

VST3 plug-in: copy the folder Vesk.vst3 into ~/.vst3/ (for you) or /usr/lib/vst3/ (for everyone).
LV2 plug-in: copy the folder Vesk.lv2 into ~/.lv2/ or /usr/lib/lv2/.
Stand-alone: ./Vesk runs from wherever you put it, on JACK or ALSA; inputs 3 and 4 are the key
(sidechain) input.
Files: ./vesk-render --help.

Built on Debian 12. They use these shared libraries of the system (on Debian: libfftw3-single3,
libflac12, libvorbis0a, libvorbisenc2, libvorbisfile3, libogg0, libpng16-16, libjpeg62-turbo,
libfreetype6, libasound2, libjack-jackd2-0 and their own dependencies):
$libraries
EOF
pack "$linux"
