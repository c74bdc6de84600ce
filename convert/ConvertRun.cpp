#include "ConvertRun.h"

#include "MapFileName.h"

#include <cstdio>
#include <new>

namespace {

// Maps are committed in groups of up to this many files or pixels, so that a
// batch of small pictures shares its flushes to the disk (and holds few files
// open), while a large picture makes a group of its own.
constexpr std::size_t GroupFiles = 64;
constexpr std::size_t GroupPixels = 4'000'000;

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
}

}  // namespace

ConvertRun::ConvertRun(const ConvertOptions& options, const KeyChoice& key)
    : options_(options), key_(key), several_(options.Files.size() > 1),
      progress_(int(options.Files.size()), !options.Quiet), current_(QDir::current()),
      pictures_(options.Mode == ConvertMode::Convert ? options.Files : QStringList())
{
}

bool ConvertRun::Run()
{
    for (qsizetype i = 0; i < options_.Files.size(); ++i) {
        const QString& file = options_.Files[i];
        progress_.Show(int(i + 1), file);
        try {
            Do(file);
        } catch (const JobFailure& failure) {
            Fail(file, failure.Reason);
        } catch (const std::bad_alloc&) {
            Fail(file, QStringLiteral("not enough memory"));
        }
    }
    Commit_Group();
    return !failed_;
}

void ConvertRun::Do(const QString& file)
{
    switch (options_.Mode) {
    case ConvertMode::Show:
        Succeed(Show_Map(file));
        break;
    case ConvertMode::Preview:
        Succeed(Preview_Map(file, Output_Path(Preview_Name_For(file), options_.Output, several_),
                            options_.Force));
        break;
    default:
        Stage(file);
        break;
    }
}

void ConvertRun::Stage(const QString& file)
{
    const QString map = Output_Path(Map_File_Name_For(file), options_.Output, several_);
    // Two pictures of one name (tile.png, tile.gif) would share a map.
    const QString written = QDir::cleanPath(current_.absoluteFilePath(map));
    if (writtenMaps_.contains(written))
        throw JobFailure(QStringLiteral("its map %1 was already written for another picture")
                             .arg(QDir::toNativeSeparators(map)));
    group_.push_back(Stage_Picture(file, map, key_, options_.Check, pictures_));
    writtenMaps_.insert(written);
    groupPixels_ += std::size_t(group_.back().Width) * group_.back().Height;
    if (group_.size() >= GroupFiles || groupPixels_ >= GroupPixels)
        Commit_Group();
}

void ConvertRun::Commit_Group()
{
    std::vector<ReplacingFile*> files;
    for (const StagedMap& staged : group_)
        files.push_back(staged.File.get());
    const std::vector<bool> committed = ReplacingFile::Commit_All(files);
    for (std::size_t i = 0; i < group_.size(); ++i) {
        try {
            if (!committed[i])
                throw JobFailure(QDir::toNativeSeparators(group_[i].Map) + QStringLiteral(": ") +
                                 QString::fromStdString(group_[i].File->Error()));
            Succeed(Finish_Map(group_[i], options_.Check));
        } catch (const JobFailure& failure) {
            Fail(group_[i].Picture, failure.Reason);
        }
    }
    group_.clear();
    groupPixels_ = 0;
}

void ConvertRun::Succeed(const QString& result)
{
    // --show prints even with --quiet: its output is what was asked for.
    if (!options_.Quiet || options_.Mode == ConvertMode::Show) {
        progress_.Clear();
        Print(stdout, result);
    }
}

void ConvertRun::Fail(const QString& file, const QString& reason)
{
    progress_.Clear();
    Print(stderr,
          QStringLiteral("gridmosa-convert: %1: %2").arg(QDir::toNativeSeparators(file), reason));
    failed_ = true;
}
