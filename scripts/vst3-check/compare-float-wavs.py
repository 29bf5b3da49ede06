"""Compares two 32-bit float WAV files sample for sample and reports the largest difference.

Usage: compare-float-wavs.py A.wav B.wav [--tolerance T]
Exits 0 when both have the same rate, channels and length and no two samples differ by more than T
(default 0: bit-identical values), 1 when they differ, 2 when a file cannot be read or the command
line is wrong. The files are
read here rather than through sox, which would clip samples beyond full scale. Only the standard
library is used."""
import array
import math
import struct
import sys

WAVE_FORMAT_IEEE_FLOAT = 3
WAVE_FORMAT_EXTENSIBLE = 0xFFFE
# The sub-format GUID of WAVE_FORMAT_EXTENSIBLE for float samples.
KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = b'\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71'


class Unreadable(Exception):
    pass


def read_float_wav(path):
    """(rate, channels) of a 32-bit float WAV file: each channel an array of its samples."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except OSError as error:
        raise Unreadable('%s: %s' % (path, error.strerror))
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise Unreadable(path + ': not a WAV file')
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b'fmt ':
            encoding, channels, rate = struct.unpack('<HHI', body[:8])
            bits = struct.unpack('<H', body[14:16])[0]
            is_float = encoding == WAVE_FORMAT_IEEE_FLOAT or (
                encoding == WAVE_FORMAT_EXTENSIBLE and body[24:40] == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT)
            if not is_float or bits != 32:
                raise Unreadable(path + ': not a 32-bit float WAV file')
            fmt = (rate, channels)
        elif chunk == b'data':
            if fmt is None:
                raise Unreadable(path + ': the audio comes before its format')
            rate, channels = fmt
            samples = array.array('f')
            samples.frombytes(body[:len(body) // (4 * channels) * 4 * channels])
            if sys.byteorder == 'big':
                samples.byteswap()
            return rate, [samples[c::channels] for c in range(channels)]
        pos += 8 + size + (size & 1)
    raise Unreadable(path + ': no audio found')


def difference(a, b):
    """|a - b|, with two NaNs equal and a NaN against a number infinitely far."""
    if math.isnan(a) or math.isnan(b):
        return 0.0 if math.isnan(a) and math.isnan(b) else math.inf
    return abs(a - b)


def largest_difference(first, second):
    """(difference, channel, frame) of the largest difference between two lists of channels."""
    largest = (0.0, None, None)
    for channel, (a, b) in enumerate(zip(first, second)):
        for frame, (x, y) in enumerate(zip(a, b)):
            if x != y:
                d = difference(x, y)
                if d > largest[0]:
                    largest = (d, channel, frame)
    return largest


def main(arguments):
    tolerance = 0.0
    if len(arguments) == 4 and arguments[2] == '--tolerance':
        tolerance = float(arguments[3])
    elif len(arguments) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        files = [(path, *read_float_wav(path)) for path in arguments[:2]]
    except Unreadable as problem:
        print(problem, file=sys.stderr)
        return 2
    for path, rate, channels in files:
        print('%s: %d Hz, %d channels, %d frames' % (path, rate, len(channels), len(channels[0]) if channels else 0))

    (_, rate_a, a), (_, rate_b, b) = files
    shape_a, shape_b = (rate_a, len(a), len(a[0])), (rate_b, len(b), len(b[0]))
    if shape_a != shape_b:
        print('DIFFERENT: rates, channels or lengths differ')
        return 1
    largest, channel, frame = largest_difference(a, b)
    where = '' if channel is None else ' (channel %d, frame %d: %r against %r)' % (channel, frame, a[channel][frame], b[channel][frame])
    print('largest difference: %r%s' % (largest, where))
    if largest > tolerance:
        print('DIFFERENT: beyond the tolerance of %r' % tolerance)
        return 1
    print('same within %r' % tolerance)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
