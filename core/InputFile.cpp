#include "InputFile.h"

#include "LongPath.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::string System_Text(int error)
{
    return std::generic_category().message(error);
}

// What a file type other than a regular file is, in a user's words: "is a
// folder", or "is a named pipe, not a <kindOfFile>" and the like.
std::string Not_A_Regular_File(bool isFolder, const char* typeName, const char* kindOfFile)
{
    if (isFolder)
        return "is a folder";
    return std::string("is a ") + typeName + ", not a " + kindOfFile;
}

}  // namespace

InputFile::~InputFile()
{
    if (fd_ >= 0) {
#ifdef _WIN32
        _close(fd_);
#else
        ::close(fd_);
#endif
    }
}

#ifdef _WIN32

namespace {

// The last write and the last change (of the data or the metadata) of an
// open file, in 100 ns steps.
bool Write_And_Change_Times(int fd, std::int64_t& written, std::int64_t& changed)
{
    FILE_BASIC_INFO info{};
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info))
        return false;
    written = info.LastWriteTime.QuadPart;
    changed = info.ChangeTime.QuadPart;
    return true;
}

}  // namespace

bool InputFile::Open(const std::filesystem::path& path, const char* kindOfFile)
{
    // Windows opens no FIFO by name through _wopen; a folder fails to open.
    std::error_code kindError;
    if (std::filesystem::is_directory(Long_Path(path), kindError)) {
        error_ = Not_A_Regular_File(true, "", kindOfFile);
        return false;
    }
    fd_ = _wopen(Long_Path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd_ < 0) {
        error_ = System_Text(errno);
        return false;
    }
    struct _stat64 status;
    if (_fstat64(fd_, &status) != 0) {
        error_ = System_Text(errno);
        return false;
    }
    if ((status.st_mode & _S_IFMT) != _S_IFREG) {
        error_ = Not_A_Regular_File((status.st_mode & _S_IFMT) == _S_IFDIR, "device", kindOfFile);
        return false;
    }
    size_ = std::uint64_t(status.st_size);
    if (!Write_And_Change_Times(fd_, modified_, changed_)) {
        error_ = std::system_category().message(int(GetLastError()));
        return false;
    }
    return true;
}

bool InputFile::Changed() const
{
    // The handle's times in 100 ns: _stat64's are whole seconds, and its
    // st_ctime is the creation time, which a rewrite does not move.
    struct _stat64 status;
    std::int64_t modified = 0, changed = 0;
    return _fstat64(fd_, &status) != 0 || std::uint64_t(status.st_size) != size_ ||
           !Write_And_Change_Times(fd_, modified, changed) || modified != modified_ ||
           changed != changed_;
}

// One read call: the bytes read, 0 at the end, -1 with errno on an error.
static long long Read_Some(int fd, unsigned char* bytes, std::size_t count)
{
    return _read(fd, bytes, unsigned(std::min<std::size_t>(count, INT_MAX)));
}

#else

static std::int64_t Nanoseconds(const struct timespec& time)
{
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool InputFile::Changed() const
{
    struct stat status;
    return ::fstat(fd_, &status) != 0 || std::uint64_t(status.st_size) != size_ ||
           Nanoseconds(status.st_mtim) != modified_ || Nanoseconds(status.st_ctim) != changed_;
}

bool InputFile::Open(const std::filesystem::path& path, const char* kindOfFile)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = errno == EISDIR ? Not_A_Regular_File(true, "", kindOfFile) : System_Text(errno);
        return false;
    }
    struct stat status;
    if (::fstat(fd_, &status) != 0) {
        error_ = System_Text(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        const char* type = S_ISFIFO(status.st_mode) ? "named pipe"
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

// One read call: the bytes read, 0 at the end, -1 with errno on an error.
static long long Read_Some(int fd, unsigned char* bytes, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd, bytes, std::min<std::size_t>(count, std::size_t(1) << 30));
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

#endif

std::ptrdiff_t InputFile::Read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const long long got = Read_Some(fd_, bytes + done, count - done);
        if (got < 0) {
            error_ = System_Text(errno);
            return -1;
        }
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    return std::ptrdiff_t(done);
}

bool InputFile::Seek(std::uint64_t offset)
{
#ifdef _WIN32
    const bool moved = _lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) >= 0;
#else
    const bool moved = ::lseek(fd_, off_t(offset), SEEK_SET) >= 0;
#endif
    if (!moved)
        error_ = System_Text(errno);
    return moved;
}
