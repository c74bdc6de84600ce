// The Windows part of ReplacingFile: a named temporary in the target's folder,
// flushed with FlushFileBuffers (_commit; several files' at once from several
// threads) and moved over the target with MoveFileExW, write-through. Paths go to Windows in their
// long form.

#include "ReplacingFile.h"

#include "ConcurrentFlush.h"
#include "FileIdentity.h"
#include "LongPath.h"
#include "TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace fs = std::filesystem;

namespace {

// The C runtime's errno values are the generic ones.
std::string Errno_Text(int error)
{
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        Discard();
}

// Windows' own error codes (GetLastError).
bool ReplacingFile::Fail(int error)
{
    error_ = std::error_code(error, std::system_category()).message();
    Discard();
    return false;
}

bool ReplacingFile::Fail_With_Errno(int error)
{
    error_ = Errno_Text(error);
    Discard();
    return false;
}

bool ReplacingFile::Open(const fs::path& target)
{
    // A name that nothing has yet (the usual case: a new map) is looked up
    // once, which Wine does by reading the whole folder; only a name that is
    // there may be a link to follow or a folder.
    const bool absent = GetFileAttributesW(Long_Path(target).c_str()) == INVALID_FILE_ATTRIBUTES &&
                        GetLastError() == ERROR_FILE_NOT_FOUND;
    destination_ = absent ? target : Link_Target(target);
    folder_ = destination_.has_parent_path() ? destination_.parent_path() : fs::path(L".");
    std::error_code kind;
    if (!absent && fs::is_directory(Long_Path(destination_), kind)) {
        error_ = "is a folder";
        return false;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporaryName_ = Temporary_Name();
        fd_ =
            _wopen(Long_Path(folder_ / temporaryName_).c_str(),
                   _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd_ >= 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    error_ = Errno_Text(errno);  // the last _wopen's reason
    temporaryName_.clear();
    return false;
}

bool ReplacingFile::Write(const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const unsigned chunk = unsigned(std::min<std::size_t>(count, INT_MAX));
        const int written = _write(fd_, data, chunk);
        if (written <= 0)
            return Fail_With_Errno(written < 0 ? errno : ENOSPC);
        data += written;
        count -= std::size_t(written);
    }
    return true;
}

bool ReplacingFile::Reserve(std::uint64_t)
{
    return true;  // Windows grows a file without copying it
}

bool ReplacingFile::Write_At(std::uint64_t offset, const void* bytes, std::size_t count)
{
    if (_lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) < 0)
        return Fail_With_Errno(errno);
    return Write(bytes, count);
}

bool ReplacingFile::Commit()
{
    if (fd_ < 0)
        return false;  // a write failed: the temporary is gone, Error() says why
    // _commit is FlushFileBuffers: the data is on the disk before the move.
    return Take_Name(_commit(fd_) == 0 ? 0 : errno);
}

// Closes the flushed file (or the one whose flush failed with flushError)
// and moves it over the destination, written through.
bool ReplacingFile::Take_Name(int flushError)
{
    // The file is closed either way, or the temporary could not be removed.
    const bool closed = _close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (flushError != 0 || !closed)
        return Fail_With_Errno(flushError != 0 ? flushError : closeError);
    if (!MoveFileExW(Long_Path(folder_ / temporaryName_).c_str(), Long_Path(destination_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(int(GetLastError()));
    temporaryName_.clear();
    committed_ = true;
    return true;
}

std::vector<bool> ReplacingFile::Commit_All(const std::vector<ReplacingFile*>& files)
{
    // Every file's data flushed at once from several threads, as on POSIX:
    // FlushFileBuffers waits for the disk, and the waits overlap. Then each
    // file takes its name, in order.
    const std::vector<int> flushError = Flush_Concurrently(files.size(), [&](std::size_t i) {
        return files[i]->fd_ >= 0 && _commit(files[i]->fd_) != 0 ? errno : 0;
    });
    std::vector<bool> done(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i]->fd_ >= 0)
            done[i] = files[i]->Take_Name(flushError[i]);
    return done;
}

void ReplacingFile::Discard()
{
    if (fd_ >= 0)
        _close(fd_);
    fd_ = -1;
    if (!temporaryName_.empty()) {
        DeleteFileW(Long_Path(folder_ / temporaryName_).c_str());
        temporaryName_.clear();
    }
}
