#pragma once
// One run of gridmosa-convert over its files: each file's work, its result on
// standard output or its error on standard error, in the order the files were
// given, and the progress line.

#include "ConvertOptions.h"
#include "FileConversion.h"
#include "KeyChoice.h"
#include "Progress.h"

#include <atomic>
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
    ConvertRun(const ConvertOptions& options, const MapChoices& choices);
    ~ConvertRun();
    ConvertRun(const ConvertRun&) = delete;
    ConvertRun& operator=(const ConvertRun&) = delete;

    // Works through every file: 0 when all succeeded, 1 when any failed, or
    // 128 + the signal's number when Stop ended the run early.
    int Run();

    // Asks the run to start no more files; safe in a signal handler.
    static void Stop(int signal);

    // Whether anything printed on standard output failed; errno's text then.
    const std::string& Output_Error() const { return outputError_; }

private:
    // One picture's staging: its map (or with --frames and --tiles its
    // maps), or why there is none.
    struct Outcome {
        std::vector<StagedMap> Maps;
        std::string Failure;
    };
    // One picture's lines, in the pictures' order: its staged maps, or the
    // failure to print against Named.
    struct Entry {
        std::filesystem::path Named;
        std::vector<StagedMap> Maps;
        std::string Failure;
    };

    void Convert_All();
    // --show and --png: one file after the other.
    void Show_Or_Preview(const std::filesystem::path& file);
    // Converts the pictures from first on, several at a time, until a group is
    // full; returns the outcomes of the pictures first, first + 1, ...
    std::vector<Outcome> Stage_Group(std::size_t first);
    // Turns a group's outcomes into its lines, refusing a picture given
    // before and a second picture whose map another one already has.
    std::vector<Entry> Collect(std::size_t first, std::vector<Outcome>& outcomes);
    // Commits a group's maps together on another thread, then prints every
    // line of the group in order, while the next group is converted.
    void Start_Commit(std::vector<Entry> group);
    void Commit_Group(std::vector<Entry>& group);
    // Whether each map (in the group's order) was committed.
    static std::vector<bool> Commit_Maps(const std::vector<StagedMap*>& maps);
    // Waits for the group being committed; its lines are then all printed.
    void Finish_Commit();
    void Show_Progress(std::size_t index, const std::filesystem::path& file);
    void Succeed(const std::string& result);
    void Fail(const std::filesystem::path& file, const std::string& reason);

    static std::atomic<int> stopSignal_;

    const ConvertOptions& options_;
    const MapChoices choices_;
    const bool outputFolder_;  // -o names a folder
    std::mutex output_;  // the progress line and the printed results, used from several threads
    Progress progress_;
    bool failed_ = false;
    std::string outputError_;

    const PictureSet pictures_;
    std::set<std::string> givenPictures_;     // identities of the pictures converted so far
    std::set<std::string> writtenOutputs_;    // identities of the maps or previews written
    std::vector<std::string> committedMaps_;  // the commit thread's, merged once it ends
    std::thread committing_;
    std::exception_ptr commitError_;
};
