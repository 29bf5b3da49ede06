#!/usr/bin/env bash
# Renders drum loops through a built Vesk.vst3 with vst3-check and through vesk-render with the same
# settings, and compares the outputs sample for sample; then shows that the comparison and the
# tool's own checks fail when they should. On Linux the two run the same code, so every output must be
# bit-identical; a build for another system (the Windows bundle under Wine) is compared with a
# tolerance.
#   scripts/vst3-check/compare-with-vesk-render.sh VST3_CHECK VESK_RENDER VESK_VST3 WORK_FOLDER [TOLERANCE]
# VST3_CHECK is the vst3-check executable, or a script that runs one (the Windows build under Wine);
# it runs without a display. TOLERANCE is the largest difference allowed between two samples (default
# 0). Exits 77, a skip for ctest, when sox or Debian's hydrogen-drumkits is missing.
set -euo pipefail

tool=${1:?vst3-check}
renderer=${2:?vesk-render}
bundle=${3:?Vesk.vst3}
work=${4:?work folder}
tolerance=${5:-0}
compare="$(dirname "$0")/compare-float-wavs.py"
kit=/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit
if ! command -v sox > /dev/null || [ ! -d "$kit" ]; then
    echo "sox or hydrogen-drumkits is missing; skipped"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work"

# A bar of rock beat at 100 bpm: kick on 1 and 3, snare on 2 and 4, eighth-note hats.
loop() { # rate channels file
    local parts=() t
    for t in 0 1.2; do parts+=(-v 1 "|sox $kit/bassdrum-4mics-br-stereo-normal3.flac -r $1 -c $2 -p pad $t"); done
    for t in 0.6 1.8; do parts+=(-v 1 "|sox $kit/snare-opaque-normal-mic-normal_shot2.flac -r $1 -c $2 -p pad $t"); done
    for t in 0 0.3 0.6 0.9 1.2 1.5 1.8 2.1; do parts+=(-v 0.5 "|sox $kit/hihat-closed-1.flac -r $1 -c $2 -p pad $t"); done
    sox -m "${parts[@]}" -b 32 -e floating-point "$3" trim 0 2.4
}
loop 48000 2 "$work/stereo-48k.wav"
loop 44100 1 "$work/mono-44k.wav"

parameters=$("$renderer" --list-params | tail -n +2 | wc -l)
passed=0
failed=0
outcome() { # passed? description
    if [ "$1" = 0 ]; then
        echo "ok      $2"
        passed=$((passed + 1))
    else
        echo "FAILED  $2"
        failed=$((failed + 1))
    fi
}

# Runs vst3-check on `input` into `output` with the block and settings given, expecting the
# parameter count of vesk-render's listing and `latency`.
host() { # input output block latency settings...
    local input=$1 output=$2 block=$3 latency=$4 settings=() setting
    shift 4
    for setting in "$@"; do settings+=(--set "$setting"); done
    env -u DISPLAY "$tool" "$bundle" --input "$input" --output "$output" --block "$block" \
        --expect-parameters "$parameters" --expect-latency "$latency" "${settings[@]}"
}
render() { # input output block settings...
    local input=$1 output=$2 block=$3 settings=() setting
    shift 3
    for setting in "$@"; do settings+=(--set "$setting"); done
    "$renderer" "$input" "$output" --bits 32f --quiet --block "$block" "${settings[@]}"
}
# Whether the two files are the same within the tolerance; the comparison goes to `report`.
same() { # first second report
    python3 "$compare" "$1" "$2" --tolerance "$tolerance" > "$3"
}

# Settings that draw no random number (probability 1, mutation 0, the Reverb engine): the plug-in
# seeds its draws anew whenever it is loaded, and a host cannot seed them as vesk-render --seed does.
# The latency is latencyMode's look-ahead (250 ms, 600 ms, 1.5 s) at the input's rate. A "_" in a
# setting stands for a space.
# input block latency | settings
cases=(
    "stereo-48k 512 72000|"
    "stereo-48k 64 28800|rsDirection=Both rsMix=1 threshold=-40 vsPreset=Pump outputGain=6 latencyMode=Medium"
    "mono-44k 1000 11025|latencyMode=low rsPitch=-7.3 rsLength=901.5 vsEnable=off rsColor=0.33 hiHz=6543.21"
    "stereo-48k 333 72000|rsHarmony=octave_d rsPreset=Ghost vsSync=1/8 ownTempo=97.53 knee=0.1234 minInterval=33.3"
    "stereo-48k 4096 72000|threshold=-26 sensitivity=0.5 minInterval=90 rsLength=300 rsReverb=0.45 rsMix=0.6 vsIntensity=0.9 vsMix=0.8 dynamics=0.7"
    "stereo-48k 512 12000|bypass=on latencyMode=0"
)
index=0
for entry in "${cases[@]}"; do
    read -r input block latency <<< "${entry%%|*}"
    settings=()
    for setting in ${entry#*|}; do settings+=("${setting//_/ }"); done
    index=$((index + 1))
    name="$work/case-$index"
    status=0
    host "$work/$input.wav" "$name-host.wav" "$block" "$latency" "${settings[@]}" > "$name-host.txt" 2>&1 || status=$?
    if [ "$status" = 0 ]; then
        render "$work/$input.wav" "$name-render.wav" "$block" "${settings[@]}"
        same "$name-host.wav" "$name-render.wav" "$name-comparison.txt" || status=$?
        grep "largest difference" "$name-comparison.txt" || cat "$name-comparison.txt"
    else
        cat "$name-host.txt"
    fi
    described=${entry#*|}
    outcome "$status" "$input, block $block: ${described:-the defaults}"
done

# What must fail: each passes when the command exits with the status given and says `pattern`.
input="$work/stereo-48k.wav"
fails() { # status pattern description command...
    local expected=$1 pattern=$2 description=$3 status=0
    shift 3
    "$@" > "$work/failure.txt" 2>&1 || status=$?
    grep -- "$pattern" "$work/failure.txt" && [ "$status" = "$expected" ]
    outcome $? "$description (exit $status)"
}
host "$input" "$work/mix-host.wav" 512 72000 rsMix=1 > /dev/null
render "$input" "$work/mix-render.wav" 512 rsMix=0.9
fails 1 "largest difference" "a render with rsMix=1 differs from vesk-render's with rsMix=0.9" same "$work/mix-host.wav" "$work/mix-render.wav" /dev/stdout
# The last bit of one sample of the second channel flipped: the smallest difference there is.
python3 - "$work/case-1-render.wav" "$work/nudged.wav" <<'FLIP'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
data[data.index(b'data') + 8 + 4 * (2 * 1000 + 1)] ^= 1  # frame 1000, channel 1, little-endian
open(sys.argv[2], 'wb').write(data)
FLIP
fails 1 "channel 1, frame 1000" "a one-bit difference in one sample of the second channel is found" \
    python3 "$compare" "$work/case-1-render.wav" "$work/nudged.wav"
fails 1 "check latency: FAILED" "a latency other than the plug-in's fails the latency check" host "$input" "$work/latency.wav" 512 71999
fails 1 "check parameters: FAILED" "a parameter count other than the plug-in's fails the parameter check" \
    env -u DISPLAY "$tool" "$bundle" --expect-parameters $((parameters + 1))
fails 1 "no parameter \"rsNothing\"" "an unknown parameter stops the render" host "$input" "$work/unknown.wav" 512 72000 rsNothing=1
fails 1 "rsMix: 1.5 is out of range" "a value out of the parameter's range stops the render" host "$input" "$work/range.wav" 512 72000 rsMix=1.5
fails 2 "--set takes ID=VALUE" "a malformed --set is a bad command line" env -u DISPLAY "$tool" "$bundle" --set rsMix
fails 2 "--input and --output go together" "--input without --output is a bad command line" env -u DISPLAY "$tool" "$bundle" --input "$input"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
