#include "ReplacingFile.h"

#include "FileIdentity.h"
#include "LongPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <system_error>
#include <thread>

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

namespace fs = std::filesystem;

namespace {

// A short name for a temporary, the same length whatever the target is called.
std::string Temporary_Name()
{
    thread_local std::mt19937_64 random{
        std::random_device{}()};  // files are staged on several threads
    char name[32];
    std::snprintf(name, sizeof name, ".gridmosa-%012llx.tmp",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return name;
}

std::error_code Errno_Code()
{
    return std::error_code(errno, std::generic_category());
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        Discard();
#ifndef _WIN32
    if (folderFd_ >= 0)
        ::close(folderFd_);
#endif
}

bool ReplacingFile::Fail(int error)
{
#ifdef _WIN32
    error_ = std::error_code(error, std::system_category()).message();
#else
    error_ = std::error_code(error, std::generic_category()).message();
#endif
    Discard();
    return false;
}

bool ReplacingFile::Note_Failure(int error)
{
    const std::lock_guard<std::mutex> lock(shared_);
    if (error_.empty())
        error_ = std::error_code(error, std::generic_category()).message();
    incomplete_ = true;
    return false;
}

#ifdef _WIN32

bool ReplacingFile::Open(const fs::path& target)
{
    destination_ = Link_Target(target);
    folder_ = destination_.has_parent_path() ? destination_.parent_path() : fs::path(L".");
    std::error_code kind;
    if (fs::is_directory(Long_Path(destination_), kind)) {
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
    error_ = Errno_Code().message();  // the last _wopen's reason
    temporaryName_.clear();
    return false;
}

bool ReplacingFile::Write(const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const unsigned chunk = unsigned(std::min<std::size_t>(count, INT_MAX));
        const int written = _write(fd_, data, chunk);
        if (written <= 0) {
            error_ =
                std::error_code(written < 0 ? errno : ENOSPC, std::generic_category()).message();
            Discard();
            return false;
        }
        data += written;
        count -= std::size_t(written);
    }
    return true;
}

bool ReplacingFile::Write_At(std::uint64_t offset, const void* bytes, std::size_t count)
{
    // One file position: the threads take turns.
    std::unique_lock<std::mutex> lock(shared_);
    if (_lseeki64(fd_, static_cast<long long>(offset), SEEK_SET) < 0) {
        const int error = errno;
        lock.unlock();
        return Note_Failure(error);
    }
    const auto* data = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const unsigned chunk = unsigned(std::min<std::size_t>(count, INT_MAX));
        const int written = _write(fd_, data, chunk);
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            lock.unlock();
            return Note_Failure(error);
        }
        data += written;
        count -= std::size_t(written);
    }
    return true;
}

bool ReplacingFile::Commit()
{
    if (incomplete_) {
        Discard();
        return false;
    }
    // _commit is FlushFileBuffers: the data is on the disk before the move.
    // The file is closed either way, or the temporary could not be removed.
    const bool flushed = _commit(fd_) == 0;
    const int flushError = errno;
    const bool closed = _close(fd_) == 0;
    const int closeError = errno;
    fd_ = -1;
    if (!flushed || !closed) {
        error_ =
            std::error_code(flushed ? closeError : flushError, std::generic_category()).message();
        Discard();
        return false;
    }
    if (!MoveFileExW(Long_Path(folder_ / temporaryName_).c_str(), Long_Path(destination_).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Fail(int(GetLastError()));
    temporaryName_.clear();
    committed_ = true;
    return true;
}

std::vector<bool> ReplacingFile::Commit_All(const std::vector<ReplacingFile*>& files)
{
    std::vector<bool> done;
    for (ReplacingFile* file : files)
        done.push_back(file->Commit());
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

#else

namespace {

// What a file that is not a regular one is, in a user's words.
std::string Not_Replaceable(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return "is a folder";
    const char* type = S_ISFIFO(status.st_mode) ? "a named pipe"
                       : S_ISSOCK(status.st_mode) ? "a socket"
                       : S_ISLNK(status.st_mode) ? "a chain of links too long to follow"
                                                 : "a device";
    return std::string("is ") + type + ", not a regular file";
}

// Tests only: makes Open use a named temporary, as on a file system without
// unnamed files (FAT, network shares).
bool Unnamed_Temporaries_Off()
{
    static const bool off = std::getenv("GRIDMOSA_NO_UNNAMED_TEMPORARIES") != nullptr;
    return off;
}

}  // namespace

bool ReplacingFile::Open(const fs::path& target)
{
    destination_ = Link_Target(target);
    folder_ = destination_.has_parent_path() ? destination_.parent_path() : fs::path(".");
    folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return Fail(errno);

    // Only a regular file is replaced: a device, a pipe or a folder under the
    // name stays as it is.
    struct stat earlier;
    const bool exists =
        ::fstatat(folderFd_, destination_.filename().c_str(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(earlier.st_mode)) {
        error_ = Not_Replaceable(earlier);
        Discard();
        return false;
    }
#ifdef O_TMPFILE
    if (!Unnamed_Temporaries_Off()) {
        fd_ = ::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return Fail(errno);
    }
#endif
    // Where the file system has no unnamed files, a named temporary.
    for (int attempt = 0; fd_ < 0 && attempt < 16; ++attempt) {
        temporaryName_ = Temporary_Name();
        fd_ = ::openat(folderFd_, temporaryName_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                       0666);
        if (fd_ < 0) {
            const int error = errno;
            temporaryName_.clear();
            if (error != EEXIST)
                return Fail(error);
        }
    }
    if (fd_ < 0)
        return Fail(EEXIST);
    if (exists) {
        // The earlier file's owner and group where the system lets us (the
        // group alone, else neither), and only its permission bits: a new
        // file never becomes set-user-ID, set-group-ID or sticky.
        if (::fchown(fd_, earlier.st_uid, earlier.st_gid) != 0)
            (void)!::fchown(fd_, uid_t(-1), earlier.st_gid);
        if (::fchmod(fd_, earlier.st_mode & 0777) != 0)
            return Fail(errno);
    }
    return true;
}

bool ReplacingFile::Write(const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t written = ::write(fd_, data, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail(written < 0 ? errno : ENOSPC);
        data += written;
        count -= std::size_t(written);
        size_ += written;
    }
#ifdef __linux__
    // Start writing a large file's new bytes to the disk now, while the caller
    // prepares the next ones: the flush at Commit then has less left to wait
    // for. Advisory; Commit's flush is what counts.
    if (size_ - handedToDisk_ >= (1 << 20)) {
        ::sync_file_range(fd_, handedToDisk_, size_ - handedToDisk_, SYNC_FILE_RANGE_WRITE);
        handedToDisk_ = size_;
    }
#endif
    return true;
}

bool ReplacingFile::Write_At(std::uint64_t offset, const void* bytes, std::size_t count)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    const std::uint64_t start = offset;
    while (count > 0) {
        const ssize_t written = ::pwrite(fd_, data, count, off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Note_Failure(written < 0 ? errno : ENOSPC);
        data += written;
        offset += std::uint64_t(written);
        count -= std::size_t(written);
    }
#ifdef __linux__
    // As Write: a large range starts on its way to the disk now.
    if (offset - start >= (1 << 20))
        ::sync_file_range(fd_, off64_t(start), off64_t(offset - start), SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

bool ReplacingFile::Commit()
{
    if (incomplete_) {
        Discard();
        return false;
    }
    if (::fsync(fd_) != 0)
        return Fail(errno);
    return Take_Name() && Sync_Folder();
}

bool ReplacingFile::Take_Name()
{
    if (temporaryName_.empty()) {
        // The unnamed file gets a short name first: linkat cannot replace a file.
        for (int attempt = 0; temporaryName_.empty(); ++attempt) {
            const std::string name = Temporary_Name();
            int linked = ::linkat(fd_, "", folderFd_, name.c_str(), AT_EMPTY_PATH);
            if (linked != 0 && errno == ENOENT) {
                // AT_EMPTY_PATH needs a privilege; the /proc link does not.
                char self[64];
                std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
                linked = ::linkat(AT_FDCWD, self, folderFd_, name.c_str(), AT_SYMLINK_FOLLOW);
            }
            if (linked == 0)
                temporaryName_ = name;
            else if (errno != EEXIST || attempt == 15)
                return Fail(errno);
        }
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0)
        return Fail(errno);
    if (::renameat(folderFd_, temporaryName_.c_str(), folderFd_, destination_.filename().c_str()) !=
        0)
        return Fail(errno);
    temporaryName_.clear();
    committed_ = true;
    return true;
}

bool ReplacingFile::Sync_Folder()
{
    // The new name reaches the disk with the folder. Some file systems cannot
    // flush a folder (EINVAL); the rename is then as durable as they make it.
    if (::fsync(folderFd_) != 0 && errno != EINVAL) {
        error_ = "the file was written, but its folder could not be flushed to the disk: " +
                 Errno_Code().message();
        return false;
    }
    return true;
}

namespace {

// More flushes at once than this gain nothing more from the disk's merging.
constexpr std::size_t MaxFlushThreads = 16;

}  // namespace

std::vector<bool> ReplacingFile::Commit_All(const std::vector<ReplacingFile*>& files)
{
    std::vector<bool> done(files.size(), false);
    // Each file's own data, flushed from several threads at once so that the
    // disk can merge the writes. Never the whole file system: its other dirty
    // data is other programs', and waiting for it could take long.
    std::vector<int> flushError(files.size(), 0);
    std::atomic<std::size_t> next{0};
    auto flush = [&] {
        for (std::size_t i; (i = next++) < files.size();)
            if (!files[i]->incomplete_ && ::fsync(files[i]->fd_) != 0)
                flushError[i] = errno;
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(files.size(), MaxFlushThreads); ++t) {
        try {
            helpers.emplace_back(flush);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer at once
        }
    }
    flush();
    for (std::thread& helper : helpers)
        helper.join();
    for (std::size_t i = 0; i < files.size(); ++i) {
        ReplacingFile& file = *files[i];
        if (file.incomplete_)
            file.Discard();
        else if (flushError[i] != 0)
            file.Fail(flushError[i]);
        else
            done[i] = file.Take_Name();
    }
    // Then each folder once, after every rename into it.
    std::map<std::pair<dev_t, ino_t>, std::string> folders;  // folder -> error of its flush
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!done[i])
            continue;
        ReplacingFile& file = *files[i];
        struct stat status;
        if (::fstat(file.folderFd_, &status) != 0) {
            done[i] = false;
            file.error_ = Errno_Code().message();
            continue;
        }
        auto [at, first] =
            folders.emplace(std::make_pair(status.st_dev, status.st_ino), std::string());
        if (first && !file.Sync_Folder())
            at->second = file.error_;
        if (!at->second.empty()) {
            done[i] = false;
            file.error_ = at->second;
        }
    }
    return done;
}

void ReplacingFile::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporaryName_.empty()) {
        ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
        temporaryName_.clear();
    }
}

#endif
