#pragma once
// A file that replaces another whole or not at all, and that a power cut after
// Commit cannot take back. The data goes to a temporary in the target's folder
// (unnamed where the system allows, so that a program killed while it writes
// leaves nothing behind), is flushed to the disk, and only then takes the
// target's name; the folder is flushed after. A temporary that needs a name is
// called ".gridmosa-<random>.tmp", whatever the target is called, so that any
// name the file system allows for the target works.
//
// ReplacingFilePosix.cpp and ReplacingFileWindows.cpp hold each system's part.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Discards the temporary unless Commit succeeded.
    ~ReplacingFile();

    // Starts a file that is to replace target. A target that is a symbolic link
    // is followed: the file it points to is replaced and the link stays. An
    // earlier file's permission bits go to the new one. False with Error() set
    // when the temporary cannot be made.
    bool Open(const std::filesystem::path& target);

    // Appends bytes; false with Error() set when they cannot all be written
    // (the temporary is then gone).
    bool Write(const void* bytes, std::size_t count);

    // Makes room at once for a file of size bytes, where the system would
    // otherwise grow it by copying: the browser's memory file system grows a
    // file by an eighth at a time, copying all of it each time. Elsewhere
    // nothing. Fails as Write does.
    bool Reserve(std::uint64_t size);

    // Writes bytes at offset, for a file filled in another order than its
    // own (a picture's rows from the bottom up); after any Write, since it may
    // move the place where Write appends. Fails as Write does.
    bool Write_At(std::uint64_t offset, const void* bytes, std::size_t count);

    // Flushes the data to the disk, gives it the destination's name and flushes
    // the folder. False with Error() set on failure: before the rename, the
    // temporary is removed and an earlier file is untouched; if only the
    // folder's flush fails, after the rename, the new file has the name but a
    // power cut may still take the name back.
    bool Commit();

    // Commits several files as Commit does each, with fewer waits: every file's
    // data flushed at once (from several threads), then every file takes its
    // name, then each folder is flushed once. Per file, whether it was
    // committed; a file that was not has its Error().
    static std::vector<bool> Commit_All(const std::vector<ReplacingFile*>& files);

    const std::string& Error() const { return error_; }

private:
    void Discard();
    bool Fail(int error);  // errno; on Windows, GetLastError's code
#ifdef _WIN32
    bool Fail_With_Errno(int error);  // the C runtime's errno
#else
    void Start_Writeback(std::uint64_t offset, std::size_t count);
#endif
#ifdef _WIN32
    bool Take_Name(int flushError);  // closes the file and moves it over the destination
#else
    bool Take_Name();    // links an unnamed file, closes it and renames it over the destination
    bool Sync_Folder();  // flushes the destination's folder
#endif

    std::filesystem::path destination_;
    std::filesystem::path folder_;
    std::filesystem::path temporaryName_;  // within folder_; empty while unnamed
    int folderFd_ = -1;                    // POSIX only
    int fd_ = -1;
    std::uint64_t size_ = 0;  // bytes written so far, by Write
    bool committed_ = false;
    std::string error_;
};
