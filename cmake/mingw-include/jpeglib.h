// JUCE's JPEG code includes the system's jpeglib.h inside a namespace of its own and then names that
// namespace's `boolean`. On Windows, libjpeg leaves `boolean` to the system's rpcndr.h, which declares
// it outside the namespace: it is brought in here.
#include_next <jpeglib.h>

#if defined(_WIN32) && defined(__RPCNDR_H__)
using ::boolean;
#endif
