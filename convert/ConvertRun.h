#pragma once
// One run of gridmosa-convert over its files: each file's work, its result on
// standard output or its error on standard error, and the progress line.

#include "ConvertOptions.h"
#include "FileJobs.h"
#include "KeyChoice.h"
#include "Progress.h"

#include <QDir>
#include <QSet>

#include <cstddef>
#include <optional>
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
        QString Failure;
    };

    // --show and --png: one file after the other.
    void Do(const QString& file);
    // Converts the pictures from first on, several at a time, until a group is
    // full; returns the outcomes of the pictures first, first + 1, ...
    std::vector<Outcome> Stage_Group(std::size_t first);
    // Takes a group's maps in the order of the pictures, refusing a second
    // picture whose map another one already has.
    void Collect(std::size_t first, std::vector<Outcome>& outcomes);
    // Commits the staged maps together, then reports each.
    void Commit_Group();
    // Ends the committed maps on another thread: freeing the files they
    // replaced can wait for the disk, and the next group need not.
    void Release(std::vector<StagedMap> committed);
    void Succeed(const QString& result);
    void Fail(const QString& file, const QString& reason);

    const ConvertOptions& options_;
    const KeyChoice key_;
    const bool several_;
    Progress progress_;
    bool failed_ = false;

    const QDir current_;
    const PictureSet pictures_;
    QSet<QString> writtenMaps_;
    std::vector<StagedMap> group_;
    std::thread releasing_;
};
