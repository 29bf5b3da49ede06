"""Compares what Ardour recorded of Vesk's output with vesk-render's output of the same recorded input.

Usage: compare.py SESSION_FOLDER VESK_RENDER WORK_FOLDER RATE BLOCK [--key]
With --key (a session of record-key.lua) vesk-render also plays the recorded key, with
"triggerSource=Key Input", and the output must differ from the delayed tone around each of the key's
hits and equal it elsewhere, while the Vesk without a key routed to it ("bare") must give the
delayed tone throughout.
The takes are 32-bit float WAV files that go above full scale, so they are read here rather than
through sox, which would clip them."""
import array
import glob
import math
import os
import struct
import subprocess
import sys

RATE, BLOCK = int(sys.argv[4]), int(sys.argv[5])
# Risers are made from the audio one look-ahead (1.5 s) before their hit and last 500 ms: from here on
# the output depends only on what the take recorded, not on what Vesk heard before it started.
SETTLED = round(2.1 * RATE)
TOLERANCE = 1e-6
MAX_SHIFT = 2048
LOOKAHEAD = round(1.5 * RATE)
DETECTOR_HOP = 256
KEYED = '--key' in sys.argv[6:]
# Around a hit the output differs from the dry sound from the start of the swell (500 ms) to the end
# of the Volume Shape (200 ms), each with some room for the detector; elsewhere it is the dry sound.
BEFORE_HIT, AFTER_HIT = round(0.6 * RATE), round(0.3 * RATE)
# A hit must move the output by at least a fifth of the tone's amplitude (the duck takes all of it).
MOVED = 0.1


def read_float_wav(path):
    data = open(path, 'rb').read()
    pos, channels = 12, 1
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b'fmt ':
            encoding, channels = struct.unpack('<HH', body[:4])
            if encoding not in (3, 0xFFFE):
                sys.exit(path + ': not a float WAV file')
        elif chunk == b'data':
            samples = array.array('f')
            samples.frombytes(body[:len(body) // 4 * 4])
            return [samples[c::channels] for c in range(channels)]
        pos += 8 + size + (size & 1)
    sys.exit(path + ': no audio found')


def write_float_wav(path, channels):
    n = min(len(c) for c in channels)
    interleaved = array.array('f', bytes(4 * n * len(channels)))
    for c, samples in enumerate(channels):
        interleaved[c::len(channels)] = samples[:n]
    data = interleaved.tobytes()
    fmt = struct.pack('<HHIIHH', 3, len(channels), RATE, RATE * 4 * len(channels), 4 * len(channels), 32)
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE')
        f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data)


def take(session, track):
    files = [glob.glob(os.path.join(session, 'interchange', '*', 'audiofiles', '*%s*%%%s.wav' % (track, side))) for side in 'LR']
    if not all(len(f) == 1 for f in files):
        sys.exit('no single recorded take of track "%s" in %s' % (track, session))
    return [read_float_wav(f[0])[0] for f in files]


def peaks(samples, start, end):
    """Positions in [start, end) of the local maxima of |sample| above 0.3."""
    return [i for i in range(max(1, start), min(end, len(samples) - 1))
            if abs(samples[i]) > 0.3 and abs(samples[i]) >= abs(samples[i - 1]) and abs(samples[i]) >= abs(samples[i + 1])]


def render(vesk_render, dry, key, lead, work):
    """vesk-render's output of the dry take (with the key take as its key, unless None), run as if
    `lead` silent samples had come before them."""
    def written(name, take):
        path = os.path.join(work, name)
        write_float_wav(path, [array.array('f', bytes(4 * lead)) + channel for channel in take])
        return path
    rendered_path = os.path.join(work, 'rendered.wav')
    # Ardour ran the plug-in in blocks of BLOCK samples; a hit's swell depends on where its block starts.
    command = [vesk_render, written('dry.wav', dry), rendered_path, '--bits', '32f', '--block', str(BLOCK), '--quiet']
    if key is not None:
        command += ['--key', written('key.wav', key), '--set', 'triggerSource=Key Input']
    subprocess.run(command, check=True)
    return [channel[lead:] for channel in read_float_wav(rendered_path)]


def outside(start, end, skip):
    """The parts of [start, end) outside the ranges in `skip`."""
    for skip_start, skip_end in sorted(skip):
        if skip_start > start:
            yield start, min(skip_start, end)
        start = max(start, skip_end)
    if start < end:
        yield start, end


def largest_difference(rendered, wet, shift, stride=1, give_up_above=float('inf'), skip=()):
    """The largest difference from the settled start on, outside the ranges in `skip`."""
    worst = 0.0
    for start, end in outside(max(SETTLED, -shift), min(len(rendered[0]), len(wet[0]) - shift), skip):
        for i in range(start, end, stride):
            for c in range(2):
                worst = max(worst, abs(rendered[c][i] - wet[c][i + shift]))
            if worst > give_up_above:
                return worst
    return worst


def mean_difference(rendered, wet, shift, stride=64):
    positions = range(max(SETTLED, -shift), min(len(rendered[0]), len(wet[0]) - shift), stride)
    return sum(abs(rendered[0][i] - wet[0][i + shift]) for i in positions) / max(1, len(positions))


def key_hits(key):
    """Where the bursts of the key take start: the first sound after at least 1000 silent samples."""
    return [i for i in range(1000, len(key[0])) if key[0][i] != 0 and not any(key[0][i - 1000:i])]


def around(hits):
    return [(h - BEFORE_HIT, h + AFTER_HIT) for h in hits]


def delayed_tone_shifts(dry, recorded, skip=()):
    """The shifts, near the places where Ardour puts takes, at which a take is the dry take outside
    the ranges in `skip`."""
    return [s for late in (0, LOOKAHEAD) for s in range(late - MAX_SHIFT, late + MAX_SHIFT + 1)
            if largest_difference(dry, recorded, s, stride=7, give_up_above=TOLERANCE, skip=skip) <= TOLERANCE]


def check_key(dry, hits, wet, shift, session):
    """Prints how far the wet take moves from the delayed tone around each key hit and how closely it
    keeps to it elsewhere, and whether the take of the Vesk with no key routed to it is the delayed
    tone throughout."""
    end = min(len(dry[0]), len(wet[0]) - shift)
    whole = [h for h in hits if h - BEFORE_HIT >= SETTLED and h + AFTER_HIT <= end]
    ok = len(whole) > 0
    for start, stop in around(whole):
        moved = max(abs(dry[c][i] - wet[c][i + shift]) for c in range(2) for i in range(start, stop))
        ok = ok and moved >= MOVED
        print('key hit at %.3f s: the output differs from the delayed tone by up to %.3g%s'
              % ((start + BEFORE_HIT) / RATE, moved, '' if moved >= MOVED else ' (NOT MOVED)'))
    elsewhere = largest_difference(dry, wet, shift, skip=around(hits))
    ok = ok and elsewhere <= TOLERANCE
    print('%d key hits in the compared part; away from them the output is the delayed tone (largest difference %.3g)'
          % (len(whole), elsewhere))
    bare = take(session, 'bare')
    fits = delayed_tone_shifts(dry, bare)
    if fits:
        print('no key routed: the output is the delayed tone throughout (take shifted by %d, largest difference %.3g)'
              % (fits[0], largest_difference(dry, bare, fits[0])))
    else:
        print('no key routed: the output is NOT the delayed tone (largest difference %.3g at the wet take\'s shift)'
              % largest_difference(dry, bare, shift))
    return ok and len(fits) == 1


def main():
    session, vesk_render, work = sys.argv[1:4]
    dry, wet = take(session, 'dry'), take(session, 'wet')
    if len(wet[0]) < SETTLED + RATE:
        sys.exit('the takes are too short to compare')

    if KEYED:
        # Away from the key's hits the wet take is the tone, which lines up with it in one way only.
        key = take(session, 'key')
        hits = key_hits(key)
        shifts = delayed_tone_shifts(dry, wet, around(hits))
        if not shifts:
            sys.exit('away from the key\'s hits the output is NOT the delayed tone at any shift')
        shift = shifts[0]
        # The tone reaches Vesk through the ports from its track, the key straight from the send:
        # Vesk hears the key as many samples ahead of the tone as the wet take comes out late.
        key_lead = shift % LOOKAHEAD
        key = [channel[key_lead:] for channel in key]
        rendered = render(vesk_render, dry, key, 0, work)
    else:
        # Ardour places each take by its own latency compensation: the wet take comes out a little
        # before or after the dry one, or, now and then, a whole look-ahead late (when Ardour placed
        # it before it had taken the plug-in's latency in). Line a peak of the settled output up with
        # each peak of the wet take near those places and keep the shift that fits best on average
        # (the largest difference would mislead while the block phase is still unknown).
        key = None
        rendered = render(vesk_render, dry, key, 0, work)
        anchor = peaks(rendered[0], SETTLED, SETTLED + RATE)[0]
        nearby = [i for late in (0, LOOKAHEAD) for i in peaks(wet[0], anchor + late - MAX_SHIFT, anchor + late + MAX_SHIFT + 1)]
        shift = min((i - anchor for i in nearby), key=lambda s: mean_difference(rendered, wet, s))

    # Where the plug-in's blocks and its detector's 256-sample hops fell relative to the take is unknown
    # (Ardour may split a cycle before it starts): try each phase until one gives the same samples.
    for lead in range(math.lcm(BLOCK, DETECTOR_HOP)):
        if lead > 0:
            rendered = render(vesk_render, dry, key, lead, work)
        if largest_difference(rendered, wet, shift, stride=7, give_up_above=TOLERANCE) <= TOLERANCE:
            break
    worst = largest_difference(rendered, wet, shift)
    compared = min(len(rendered[0]), len(wet[0]) - shift) - SETTLED
    print('compared %d samples per channel (wet take shifted by %d, block phase %d%s): largest difference %.3g'
          % (compared, shift, lead, ', key %d samples ahead' % key_lead if KEYED else '', worst))
    ok = worst <= TOLERANCE
    if KEYED:
        ok = check_key(dry, hits, wet, shift, session) and ok
    sys.exit(0 if ok else 1)


main()
