#!/usr/bin/env bash
# Runs the built VST3 and LV2 plug-ins inside Ardour (a real host, Debian's `ardour` package), on its
# dummy audio backend, without a display:
#  - each format plays a burst pattern for 10 s while Ardour records its input and its output, at
#    48 kHz in blocks of 256, 96 kHz in blocks of 64 and 44.1 kHz in blocks of 1024; the output must
#    equal vesk-render's output of the recorded input (to 1e-6), and Ardour must see the 1.5 s
#    look-ahead as latency;
#  - with "Trigger Source" at "Key Input", a steady tone through Vesk and short bursts on another track
#    sent to Vesk's sidechain input (as Ardour's Pin Configuration window routes a key), at 48 kHz in
#    blocks of 256: the output must equal vesk-render's output of the recorded tone and key (to 1e-6),
#    differ from the delayed tone around each burst and equal it elsewhere, and a Vesk with no key
#    routed to it must give the delayed tone throughout;
#  - VST3 parameters set in a session must come back after saving and loading it;
#  - the LV2 choice parameter "latencyMode", set to the value of each of its scale points (as a host's
#    drop-down sends it), must take the choice the point is labelled with, read back through the
#    latency the plug-in then reports to Ardour.
# Not part of `make test` (Ardour is large and runs in real time); run it after changing anything a
# host sees. Needs: a build (`make build`), `apt-get install ardour python3`.
# Usage: scripts/ardour-check/check-in-ardour.sh [build folder]
# VESK_KEEP_ARDOUR_CHECK=1 keeps the sessions, takes and logs (the folder is printed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
artefacts="$build/Vesk_artefacts/Release"
for tool in ardour7-lua python3; do
  command -v "$tool" >/dev/null || { echo "ardour-check: $tool is missing (apt-get install ardour python3)" >&2; exit 2; }
done

# A home of its own: Ardour's settings, caches and plug-in folders stay out of the user's.
home="$(mktemp -d)"
[ -n "${VESK_KEEP_ARDOUR_CHECK:-}" ] && echo "ardour-check: working in $home"
trap '[ -n "${VESK_KEEP_ARDOUR_CHECK:-}" ] || rm -rf "$home"' EXIT
mkdir -p "$home/.config/ardour7/scripts" "$home/.lv2" "$home/.vst3"
cat >"$home/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>
XML
cp "$here/bursts.lua" "$here/tone.lua" "$home/.config/ardour7/scripts/"
cp -r "$artefacts/LV2/Vesk.lv2" "$home/.lv2/"
cp -r "$artefacts/VST3/Vesk.vst3" "$home/.vst3/"
export HOME="$home"
# Ardour only takes a VST3 bundle from the scanner's index once it has listed the bundle itself.
ardour7-lua "$here/discover.lua" "$home/session-discover" >"$home/ardour-discover.log" 2>&1
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q "$home/.vst3/Vesk.vst3"

# Ardour's own chatter goes to a log; the script's lines and errors are shown.
status=0
# Records a session with one of the record scripts and compares its takes with vesk-render's output.
# Usage: record_and_compare NAME SCRIPT FORMAT RATE BLOCK TAG [--key]; TAG names the session's files.
record_and_compare() {
  local name="$1" script="$2" format="$3" rate="$4" block="$5" tag="$6"
  local session="$home/session-$tag" log="$home/ardour-$tag.log" latency result failure="NOT the output of vesk-render"
  local expected=$(( (rate * 3 + 1) / 2 )) # the 1.5 s look-ahead, rounded
  if ! ardour7-lua "$here/$script" "$format" "$session" "$rate" "$block" >"$log" 2>&1 || ! grep -q "latency reported" "$log"; then
    echo "$name: Ardour did not record the session:" >&2
    grep -iE "error|assert" "$log" >&2 || tail -5 "$log" >&2
    status=1
    return
  fi
  latency="$(grep -o "latency reported to Ardour: [0-9]* samples" "$log")"
  echo "$name: $latency (expected $expected)"
  [ "$latency" = "latency reported to Ardour: $expected samples" ] || status=1
  mkdir -p "$home/work-$tag"
  [ "${7:-}" = --key ] && failure="NOT what the key should give"
  if result="$(python3 "$here/compare.py" "$session" "$build/tools/vesk-render" "$home/work-$tag" "$rate" "$block" "${@:7}")"; then
    echo "$name: same output as vesk-render; ${result//$'\n'/$'\n'"$name: "}"
  else
    echo "$name: $failure; ${result//$'\n'/$'\n'"$name: "}" >&2
    status=1
  fi
}
# Sample rate and block size: the usual setting, then a fast rate with small blocks and a CD rate with
# large ones.
for setting in "48000 256" "96000 64" "44100 1024"; do
  read -r rate block <<<"$setting"
  for format in lv2 vst3; do
    record_and_compare "$format at $rate Hz, blocks of $block" record.lua "$format" "$rate" "$block" "$format-$rate"
  done
done
# A key routed to Vesk's sidechain, at the usual setting.
for format in lv2 vst3; do
  record_and_compare "$format with a key at 48000 Hz, blocks of 256" record-key.lua "$format" 48000 256 "$format-key" --key
done

ardour7-lua "$here/state.lua" "$home/session-state" >"$home/ardour-state.log" 2>&1 || true
if grep -q "^state: ok" "$home/ardour-state.log"; then
  echo "vst3: parameters came back after saving and loading the session"
else
  echo "vst3: the session's parameters did not come back:" >&2; grep -E "^state:|rror" "$home/ardour-state.log" >&2 || true
  status=1
fi
# The scale points as the bundle describes them (label=value), in the order written.
mapfile -t points < <(python3 - "$home/.lv2/Vesk.lv2/dsp.ttl" <<'PY'
import re, sys
ttl = open(sys.argv[1]).read()
statement = re.search(r"plug:latencyMode\n\s*a lv2:Parameter ;(.*?) \.\n", ttl, re.S).group(1)
for label, value in re.findall(r'rdfs:label "([^"]*)" ;\s*rdf:value (\S+) ;', statement):
    print(f"{label}={value}")
PY
)
ardour7-lua "$here/choice.lua" "$home/session-choice" "${points[@]}" >"$home/ardour-choice.log" 2>&1 || true
declare -A choiceLatency=( ["Low (250 ms)"]=12000 ["Medium (600 ms)"]=28800 ["High (1.5 s)"]=72000 )
if [ "$(grep -c '^choice: "' "$home/ardour-choice.log")" != "${#choiceLatency[@]}" ]; then
  echo "lv2: latencyMode could not be set from its scale points:" >&2; grep -E "^choice:|rror" "$home/ardour-choice.log" >&2 || true
  status=1
fi
while IFS= read -r line; do
  label="$(sed -E 's/^choice: "([^"]*)".*/\1/' <<<"$line")"
  latency="$(sed -E 's/.*latency ([0-9]+) samples$/\1/' <<<"$line")"
  if [ "$latency" = "${choiceLatency[$label]:-}" ]; then
    echo "lv2: ${line#choice: } (right)"
  else
    echo "lv2: ${line#choice: }, expected ${choiceLatency[$label]:-?} samples (WRONG)" >&2
    status=1
  fi
done < <(grep '^choice: "' "$home/ardour-choice.log")

[ "$status" = 0 ] && echo "ardour-check: passed" || echo "ardour-check: FAILED" >&2
exit "$status"
