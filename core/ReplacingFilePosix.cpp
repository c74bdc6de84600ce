// The POSIX part of ReplacingFile: an unnamed temporary (O_TMPFILE) where the
// file system has them, else a named one, in the target's folder; fsync, then
// a link and renameat over the target, then fsync of the folder.

#include "ReplacingFile.h"

#include "ConcurrentFlush.h"
#include "FileIdentity.h"
#include "TemporaryName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::error_code Errno_Code()
{
    return std::error_code(errno, std::generic_category());
}

// What a file that is not a regular one is, in a user's words.
std::string Not_Replaceable(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return "is a folder";
    const char* type = S_ISFIFO(status.st_mode)   ? "a named pipe"
                       : S_ISSOCK(status.st_mode) ? "a socket"
                       : S_ISLNK(status.st_mode)  ? "a chain of links too long to follow"
                                                  : "a device";
    return std::string("is ") + type + ", not a regular file";
}

// A test seam: GRIDMOSA_NO_UNNAMED_TEMPORARIES makes Open use a named
// temporary, as on a file system without unnamed files (FAT, network shares),
// so that the tests reach that path here.
bool Unnamed_Temporaries_Off()
{
    static const bool off = std::getenv("GRIDMOSA_NO_UNNAMED_TEMPORARIES") != nullptr;
    return off;
}

}  // namespace

ReplacingFile::~ReplacingFile()
{
    if (!committed_)
        Discard();
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

bool ReplacingFile::Fail(int error)
{
    error_ = std::error_code(error, std::generic_category()).message();
    Discard();
    return false;
}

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
    if (!Write_At(size_, bytes, count))
        return false;
    size_ += count;
    return true;
}

bool ReplacingFile::Reserve([[maybe_unused]] std::uint64_t size)
{
#ifdef __EMSCRIPTEN__
    // A file system that cannot make room ahead (Node's, which the tests
    // write to) grows the file as it is written, as any other does.
    if (const int error = ::posix_fallocate(fd_, 0, off_t(size));
        error != 0 && error != EOPNOTSUPP && error != ENOTSUP)
        return Fail(error);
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
            return Fail(written < 0 ? errno : ENOSPC);
        data += written;
        offset += std::uint64_t(written);
        count -= std::size_t(written);
    }
    Start_Writeback(start, std::size_t(offset - start));
    return true;
}

void ReplacingFile::Start_Writeback([[maybe_unused]] std::uint64_t offset,
                                    [[maybe_unused]] std::size_t count)
{
#ifdef __linux__
    // A large block starts on its way to the disk now, while the caller
    // prepares the next one: the flush at Commit then has less left to wait
    // for. Advisory; Commit's flush is what counts.
    if (count >= (1 << 20))
        ::sync_file_range(fd_, off64_t(offset), off64_t(count), SYNC_FILE_RANGE_WRITE);
#endif
}

bool ReplacingFile::Commit()
{
    if (fd_ < 0)
        return false;  // a write failed: the temporary is gone, Error() says why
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

std::vector<bool> ReplacingFile::Commit_All(const std::vector<ReplacingFile*>& files)
{
    std::vector<bool> done(files.size(), false);
    // Each file's own data, flushed from several threads at once. Never the
    // whole file system: its other dirty data is other programs', and waiting
    // for it could take long.
    const std::vector<int> flushError = Flush_Concurrently(files.size(), [&](std::size_t i) {
        return files[i]->fd_ >= 0 && ::fsync(files[i]->fd_) != 0 ? errno : 0;
    });
    for (std::size_t i = 0; i < files.size(); ++i) {
        ReplacingFile& file = *files[i];
        if (file.fd_ < 0)
            continue;  // a write failed: the temporary is gone, Error() says why
        if (flushError[i] != 0)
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
