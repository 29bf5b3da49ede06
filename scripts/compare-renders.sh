#!/usr/bin/env bash
# Renders drum loops with two builds of vesk-render and compares the output files byte for byte:
# for changes that must not change the sound. Covers both engines, all three directions, pitch up and
# down, target band, colour, harmony, all latency modes, blocks of 1 to 4096, 44.1/48/96 kHz, mono and
# stereo, and fast hits that steal busy event slots.
#   scripts/compare-renders.sh REFERENCE_RENDERER NEW_RENDERER [WORK_FOLDER]
set -euo pipefail

reference=${1:?reference vesk-render}
candidate=${2:?new vesk-render}
work=${3:-$(mktemp -d)}
mkdir -p "$work"
kit=/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit
kick=$kit/bassdrum-4mics-br-stereo-normal3.flac
snare=$kit/snare-opaque-normal-mic-normal_shot2.flac
hat=$kit/hihat-closed-1.flac

# A bar of rock beat at 100 bpm (kick 1 and 3, snare 2 and 4, eighth-note hats), three times; and a
# snare every 90 ms.
loop() { # rate channels file
    local parts=() t
    for t in 0 1.2; do parts+=(-v 1 "|sox $kick -r $1 -c $2 -p pad $t"); done
    for t in 0.6 1.8; do parts+=(-v 1 "|sox $snare -r $1 -c $2 -p pad $t"); done
    for t in 0 0.3 0.6 0.9 1.2 1.5 1.8 2.1; do parts+=(-v 0.5 "|sox $hat -r $1 -c $2 -p pad $t"); done
    sox -m "${parts[@]}" -b 32 -e floating-point "$3" trim 0 2.4 repeat 2
}
fastHits() { # rate channels file
    sox "$snare" -r "$1" -c "$2" -b 32 -e floating-point "$3" trim 0 0.09 pad 0 0 repeat 30
}
for rate in 44100 48000 96000; do
    for channels in 1 2; do
        [ -f "$work/loop-$rate-$channels.wav" ] || loop $rate $channels "$work/loop-$rate-$channels.wav"
        [ -f "$work/fast-$rate-$channels.wav" ] || fastHits $rate $channels "$work/fast-$rate-$channels.wav"
    done
done

# input rate channels block latency | settings
cases=(
    "loop 48000 2 512 high|rsMode=Reverb rsDirection=Before"
    "loop 48000 2 64 low|rsMode=Reverb rsDirection=After rsPitch=12"
    "loop 44100 1 4096 medium|rsMode=Reverb rsDirection=Both rsPitch=-12 rsColor=0.5"
    "loop 96000 2 1 high|rsMode=Reverb rsDirection=Both rsPitch=24 rsLoHz=150 rsHiHz=6000 rsLength=1400"
    "loop 48000 1 1 low|rsMode=Reverb rsDirection=Before rsPitch=-24 rsLength=1400 rsColor=0.8"
    "loop 44100 2 64 high|rsMode=Reverb rsDirection=After rsLength=1400 rsReverb=1 rsLoHz=400"
    "loop 96000 1 512 medium|rsMode=Reverb rsDirection=Both rsPitch=7 rsColor=0.3 rsLength=900"
    "loop 48000 2 4096 high|rsMode=Spectral rsDirection=Before rsHarmony=Octave"
    "loop 48000 2 64 low|rsMode=Spectral rsDirection=After rsPitch=-12 rsHarmony=Minor rsColor=0.4"
    "loop 44100 2 512 medium|rsMode=Spectral rsDirection=Both rsPitch=12 rsHarmony=Power rsLoHz=100 rsHiHz=8000"
    "loop 96000 2 64 high|rsMode=Spectral rsDirection=Both rsPitch=24 rsHarmony=Octave_Stack rsLength=1400 rsColor=0.5"
    "loop 48000 1 1 medium|rsMode=Spectral rsDirection=Before rsPitch=-24 rsHarmony=Octave_Down rsLength=1400"
    "loop 44100 1 4096 low|rsMode=Spectral rsDirection=After rsHarmony=Major rsLength=1400 rsColor=0.9"
    "loop 96000 1 1 low|rsMode=Spectral rsDirection=Both rsHarmony=Fifth rsLength=600 rsPitch=5"
    "loop 48000 2 512 high|rsMode=Spectral rsDirection=Both rsHarmony=Octave_Stack rsPitch=24 rsLength=1400 rsColor=0.5"
    "fast 48000 2 64 high|minInterval=20 rsMode=Spectral rsDirection=Both rsPitch=12 rsLength=1400 rsHarmony=Power"
    "fast 48000 2 512 low|minInterval=20 rsMode=Reverb rsDirection=Both rsPitch=-7 rsLength=1400 rsColor=0.6"
    "fast 44100 1 1 medium|minInterval=20 rsMode=Spectral rsDirection=Both rsLength=1000 rsLoHz=200"
    "fast 96000 2 4096 high|minInterval=20 rsMode=Reverb rsDirection=Both rsPitch=3 rsLength=1400"
    "fast 96000 1 64 low|minInterval=20 rsMode=Spectral rsDirection=After rsPitch=-24 rsHarmony=Minor"
)

failures=0
index=0
for entry in "${cases[@]}"; do
    read -r input rate channels block latency <<< "${entry%%|*}"
    settings=()
    for setting in ${entry#*|}; do settings+=(--set "${setting//_/ }"); done
    args=(--block "$block" --latency "$latency" --seed 7 --bits 32f --quiet --set rsEnable=on --set rsMix=1 "${settings[@]}")
    source_file="$work/$input-$rate-$channels.wav"
    index=$((index + 1))
    "$reference" "$source_file" "$work/reference-$index.wav" "${args[@]}"
    "$candidate" "$source_file" "$work/candidate-$index.wav" "${args[@]}"
    if cmp -s "$work/reference-$index.wav" "$work/candidate-$index.wav"; then
        echo "same   $index: $input $rate Hz ${channels} ch, block $block, $latency: ${entry#*|}"
    else
        echo "DIFFER $index: $input $rate Hz ${channels} ch, block $block, $latency: ${entry#*|}"
        failures=$((failures + 1))
    fi
done
echo "$((index - failures)) of $index renders identical"
[ "$failures" -eq 0 ]
