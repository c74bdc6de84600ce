#pragma once
// One run of gridmosa-convert over its files: each file's work, its result on
// standard output or its error on standard error, and the progress line.

#include "ConvertOptions.h"
#include "FileJobs.h"
#include "KeyChoice.h"
#include "Progress.h"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class ConvertRun {
public:
    ConvertRun(const ConvertOptions& options, const KeyChoice& key);
    ~ConvertRun();
    ConvertRun(const ConvertRun&) = delete;
    ConvertRun& operator=(const ConvertRun&) = delete;

    // Works through every file; true when all of them succeeded.
    bool Run();

private:
    // One picture's staging: its map, or why there is none.
    struct Outcome {
        std::optional<StagedMap> Staged;
        std::string Failure;
        PixelBlock Decoded;  // the staged map's picture, once the map has gone to its commit
    };

    // --show and --png: one file after the other.
    void Do(const std::filesystem::path& file);
    // Converts the pictures from first on, several at a time, until a group is
    // full; returns the outcomes of the pictures first, first + 1, ...
    std::vector<Outcome> Stage_Group(std::size_t first);
    // Takes a group's maps in the order of the pictures, refusing a second
    // picture whose map another one already has.
    std::vector<StagedMap> Collect(std::size_t first, std::vector<Outcome>& outcomes);
    // Commits a group's maps together on another thread, then reports each
    // and ends them there (freeing the files they replaced can wait for the
    // disk), while the next group is converted.
    void Start_Commit(std::vector<StagedMap> group);
    void Commit_Group(std::vector<StagedMap>& group);
    // Waits for the group being committed; its results are then all printed.
    void Finish_Commit();
    void Show_Progress(std::size_t index, const std::filesystem::path& file);
    void Succeed(const std::string& result);
    void Fail(const std::filesystem::path& file, const std::string& reason);

    const ConvertOptions& options_;
    const KeyChoice key_;
    const bool several_;
    std::mutex output_;  // the progress line and the printed results, used from several threads
    Progress progress_;
    bool failed_ = false;

    const PictureSet pictures_;
    std::set<std::string> writtenMaps_;
    std::thread committing_;
    std::exception_ptr commitError_;
};
