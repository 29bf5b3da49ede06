"""Compares what Ardour recorded of Vesk's output with vesk-render's output of the same recorded input.

Usage: compare.py SESSION_FOLDER VESK_RENDER WORK_FOLDER RATE BLOCK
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


def render(vesk_render, dry, lead, work):
    """vesk-render's output of the dry take, run as if `lead` silent samples had come before it."""
    dry_path, rendered_path = os.path.join(work, 'dry.wav'), os.path.join(work, 'rendered.wav')
    write_float_wav(dry_path, [array.array('f', bytes(4 * lead)) + channel for channel in dry])
    # Ardour ran the plug-in in blocks of BLOCK samples; a hit's swell depends on where its block starts.
    subprocess.run([vesk_render, dry_path, rendered_path, '--bits', '32f', '--block', str(BLOCK), '--quiet'], check=True)
    return [channel[lead:] for channel in read_float_wav(rendered_path)]


def largest_difference(rendered, wet, shift, stride=1, give_up_above=float('inf')):
    worst = 0.0
    for i in range(max(SETTLED, -shift), min(len(rendered[0]), len(wet[0]) - shift), stride):
        for c in range(2):
            worst = max(worst, abs(rendered[c][i] - wet[c][i + shift]))
        if worst > give_up_above:
            break
    return worst


def mean_difference(rendered, wet, shift, stride=64):
    positions = range(max(SETTLED, -shift), min(len(rendered[0]), len(wet[0]) - shift), stride)
    return sum(abs(rendered[0][i] - wet[0][i + shift]) for i in positions) / max(1, len(positions))


def main():
    session, vesk_render, work = sys.argv[1:4]
    dry, wet = take(session, 'dry'), take(session, 'wet')
    if len(wet[0]) < SETTLED + RATE:
        sys.exit('the takes are too short to compare')

    # Ardour places each take by its own latency compensation: the wet take comes out a little before
    # or after the dry one, or, now and then, a whole look-ahead late (when Ardour placed it before
    # it had taken the plug-in's latency in). Line a peak of the settled output up with each peak of
    # the wet take near those places and keep the shift that fits best on average (the largest
    # difference would mislead while the block phase is still unknown).
    rendered = render(vesk_render, dry, 0, work)
    anchor = peaks(rendered[0], SETTLED, SETTLED + RATE)[0]
    nearby = [i for late in (0, LOOKAHEAD) for i in peaks(wet[0], anchor + late - MAX_SHIFT, anchor + late + MAX_SHIFT + 1)]
    shift = min((i - anchor for i in nearby), key=lambda s: mean_difference(rendered, wet, s))

    # Where the plug-in's blocks and its detector's 256-sample hops fell relative to the take is unknown
    # (Ardour may split a cycle before it starts): try each phase until one gives the same samples.
    for lead in range(math.lcm(BLOCK, DETECTOR_HOP)):
        if lead > 0:
            rendered = render(vesk_render, dry, lead, work)
        if largest_difference(rendered, wet, shift, stride=7, give_up_above=TOLERANCE) <= TOLERANCE:
            break
    worst = largest_difference(rendered, wet, shift)
    compared = min(len(rendered[0]), len(wet[0]) - shift) - SETTLED
    print('compared %d samples per channel (wet take shifted by %d, block phase %d): largest difference %.3g'
          % (compared, shift, lead, worst))
    sys.exit(0 if worst <= TOLERANCE else 1)


main()
