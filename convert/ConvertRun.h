#pragma once
// One run of gridmosa-convert over its files: each file's work, its result on
// standard output or its error on standard error, and the progress line.

#include "ConvertOptions.h"
#include "FileJobs.h"
#include "KeyChoice.h"
#include "Progress.h"

#include <QDir>
#include <QSet>

#include <vector>

class ConvertRun {
public:
    ConvertRun(const ConvertOptions& options, const KeyChoice& key);

    // Works through every file; true when all of them succeeded.
    bool Run();

private:
    void Do(const QString& file);
    // Converts a picture; its map is committed with its group.
    void Stage(const QString& file);
    // Commits the staged maps together, then reports each.
    void Commit_Group();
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
    std::size_t groupPixels_ = 0;
};
