#include "vesk-render/StagedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace
{
constexpr size_t bufferSize = 65536;

juce::String randomName()
{
    static constexpr char characters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<size_t> pick (0, sizeof (characters) - 2);
    juce::String name (".vesk-");
    for (int i = 0; i < 12; ++i)
        name << characters[pick (entropy)];
    return name;
}

/** Opens a new file under a fresh random name in `folder`; O_EXCL makes a name another render took
    at the same moment fail rather than be shared, and the next name is tried. */
int createUniqueFile (const juce::File& folder, juce::File& created)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        created = folder.getChildFile (randomName());
        // The mode JUCE's FileOutputStream creates files with, so the output's permissions are unchanged.
        const int descriptor = ::open (created.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    return -1;
}
} // namespace

StagedFile::StagedFile (const juce::File& destinationFile) : destination (destinationFile)
{
    descriptor = createUniqueFile (destination.getParentDirectory(), temporary);
    if (descriptor < 0)
    {
        failWithErrno ({});
        temporary = juce::File();
        return;
    }
    buffer.resize (bufferSize);
}

StagedFile::~StagedFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
    if (! movedIntoPlace && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

bool StagedFile::fail (const juce::String& reason)
{
    if (firstFailure.wasOk())
        firstFailure = juce::Result::fail (reason);
    return false;
}

bool StagedFile::failWithErrno (const juce::String& action)
{
    const juce::String reason (std::strerror (errno));
    return fail (action.isEmpty() ? reason : action + ": " + reason);
}

bool StagedFile::writeAll (const char* data, size_t numBytes)
{
    // A write may store fewer bytes than asked (the disk filled part-way); the next one then says why.
    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, data, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failWithErrno ({});
        if (written == 0)
            return fail ("no byte could be written");
        data += written;
        numBytes -= (size_t) written;
    }
    return true;
}

bool StagedFile::writeBuffered()
{
    if (firstFailure.failed())
        return false;
    const auto count = std::exchange (bytesBuffered, 0);
    return writeAll (buffer.data(), count);
}

bool StagedFile::write (const void* data, size_t numBytes)
{
    if (firstFailure.failed())
        return false;
    if (bytesBuffered + numBytes > buffer.size() && ! writeBuffered())
        return false;

    const auto* bytes = static_cast<const char*> (data);
    if (numBytes >= buffer.size())
    {
        if (! writeAll (bytes, numBytes))
            return false;
    }
    else
    {
        std::memcpy (buffer.data() + bytesBuffered, bytes, numBytes);
        bytesBuffered += numBytes;
    }
    position += (juce::int64) numBytes;
    return true;
}

bool StagedFile::setPosition (juce::int64 newPosition)
{
    if (! writeBuffered())
        return false;
    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
        return failWithErrno ("seek");
    position = newPosition;
    return true;
}

juce::Result StagedFile::finishWriting()
{
    if (descriptor < 0)
        return firstFailure;
    if (writeBuffered() && ::fsync (descriptor) != 0)
        failWithErrno ("sync to disk");
    if (::close (descriptor) != 0)
        failWithErrno ("close");
    descriptor = -1;
    return firstFailure;
}

juce::Result StagedFile::moveIntoPlace()
{
    if (finishWriting().wasOk() && ! movedIntoPlace)
    {
        if (::rename (temporary.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
            movedIntoPlace = true;
        else
            failWithErrno ("rename");
    }
    return firstFailure;
}

std::unique_ptr<juce::OutputStream> StagedFile::borrowedStream()
{
    struct Borrowed : juce::OutputStream
    {
        explicit Borrowed (StagedFile& file) : target (file) {}
        void flush() override { target.flush(); }
        bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t numBytes) override { return target.write (data, numBytes); }
        StagedFile& target;
    };
    return std::make_unique<Borrowed> (*this);
}
