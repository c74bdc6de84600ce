// InputFile on Linux and the other POSIX systems (the web page's too).

#include "InputFile.h"

#include "InputFileText.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Widening tv_sec before the multiplication keeps a 32-bit time_t from overflowing: 2 s and 5 ns
// give 2000000005.
std::int64_t Nanoseconds(const struct timespec& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InputFile::Open(const std::filesystem::path& path, const char* kindOfFile)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        // A system that will not open a folder reports EISDIR; one that does is caught by S_ISDIR
        // below, with the same words.
        error_ = errno == EISDIR ? Not_A_Regular_File(true, "", kindOfFile) : System_Text(errno);
        return false;
    }
    struct stat status;
    // From here on a failed Open leaves the descriptor in fd_, and the destructor closes it.
    if (::fstat(fd_, &status) != 0) {
        error_ = System_Text(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        const char* type = S_ISFIFO(status.st_mode)   ? "named pipe"
                           : S_ISSOCK(status.st_mode) ? "socket"
                                                      : "device";
        error_ = Not_A_Regular_File(S_ISDIR(status.st_mode), type, kindOfFile);
        return false;
    }
    // A regular file never blocks; clear the flag so reads behave as usual.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error_ = System_Text(errno);
        return false;
    }
    size_ = std::uint64_t(status.st_size);
    modified_ = Nanoseconds(status.st_mtim);
    changed_ = Nanoseconds(status.st_ctim);
    return true;
}

bool InputFile::Changed() const
{
    struct stat status;
    // A failing fstat counts as changed. The change time also moves on a chmod, so an unchanged
    // file can report true, but restoring the modification time cannot hide a rewrite.
    return ::fstat(fd_, &status) != 0 || std::uint64_t(status.st_size) != size_ ||
           Nanoseconds(status.st_mtim) != modified_ || Nanoseconds(status.st_ctim) != changed_;
}

long long InputFile::Read_Some(unsigned char* bytes, std::size_t count)
{
    for (;;) {
        // One call asks for at most 1 GiB, so a 3 GiB request needs at least three.
        const ssize_t got = ::read(fd_, bytes, std::min<std::size_t>(count, std::size_t(1) << 30));
        // A signal that interrupts before any byte arrives only repeats the call; other errors
        // return -1 with errno intact.
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

bool InputFile::Seek(std::uint64_t offset)
{
    const bool moved = ::lseek(fd_, off_t(offset), SEEK_SET) >= 0;
    if (!moved)
        error_ = System_Text(errno);
    return moved;
}
