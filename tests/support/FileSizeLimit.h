#pragma once

#include <csignal>
#include <sys/resource.h>

/** While it lives, no file this program writes grows past `bytes` (RLIMIT_FSIZE): the kernel cuts
    the write that crosses the limit short there and fails the next one with EFBIG, as when a disk
    fills up. SIGXFSZ, which would end the program, is ignored meanwhile. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previousLimit);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction (SIGXFSZ, &ignore, &previousAction);
        auto limit = previousLimit;
        limit.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limit);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previousLimit);
        sigaction (SIGXFSZ, &previousAction, nullptr);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previousLimit {};
    struct sigaction previousAction {};
};
