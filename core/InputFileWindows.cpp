// InputFile on Windows: wide names past the classic length limit, and the
// handle's own times, finer than the C runtime's.

#include "InputFile.h"

#include "InputFileText.h"
#include "LongPath.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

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

InputFile::~InputFile()
{
    if (fd_ >= 0)
        _close(fd_);
}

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

long long InputFile::Read_Some(unsigned char* bytes, std::size_t count)
{
    return _read(fd_, bytes, unsigned(std::min<std::size_t>(count, INT_MAX)));
}

bool InputFile::Seek(std::uint64_t offset)
{
    const bool moved = _lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) >= 0;
    if (!moved)
        error_ = System_Text(errno);
    return moved;
}
