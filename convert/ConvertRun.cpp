#include "ConvertRun.h"

#include "FileIdentity.h"
#include "MapPath.h"
#include "FramesAndTiles.h"
#include "PathText.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <system_error>
#include <utility>

namespace {

// Maps are committed in groups of up to this many files or pixels, so that a
// batch of small pictures shares its flushes to the disk, while large pictures
// make small groups.
constexpr std::size_t MaxGroupFiles = 256;
constexpr std::size_t GroupPixels = 4'000'000;
// Files the run keeps open besides its staged maps: the standard streams, the
// pictures being decoded, a preview, the library's own.
constexpr std::size_t OtherOpenFiles = 64;

// The most maps a group may stage: two groups are open at once (one staged
// while the other commits), and on POSIX a staged map holds two descriptors,
// its temporary and its folder. Under the default limit of 1,024 that is 240;
// under 256 it is 48. The soft limit is raised to the hard one first.
std::size_t Group_Files()
{
#ifdef _WIN32
    return MaxGroupFiles;  // the C runtime's 2,048 descriptors, one a map
#else
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return MaxGroupFiles;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY)
        return MaxGroupFiles;
    const std::size_t forMaps =
        limit.rlim_cur > OtherOpenFiles ? std::size_t(limit.rlim_cur) - OtherOpenFiles : 0;
    return std::clamp<std::size_t>(forMaps / 4, 1, MaxGroupFiles);
#endif
}
// Pictures decoded at once: one per core, and not so many that several of the
// largest pictures crowd the memory.
constexpr unsigned MaxWorkers = 4;

unsigned Worker_Count()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers);
}

// Prints a line; false when the stream could not take it.
bool Print(std::FILE* stream, const std::string& text)
{
    return std::fputs(text.c_str(), stream) >= 0 && std::fputc('\n', stream) != EOF;
}

}  // namespace

std::atomic<int> ConvertRun::stopSignal_{0};

void ConvertRun::Stop(int signal)
{
    stopSignal_ = signal;
}

ConvertRun::ConvertRun(const ConvertOptions& options, const MapChoices& choices)
    : options_(options), choices_(choices),
      outputFolder_(
          options.Output &&
          Names_A_Folder(*options.Output, options.Mode == ConvertMode::Preview ? ".png" : ".map")),
      progress_(int(options.Files.size()), !options.Quiet),
      pictures_(options.Mode == ConvertMode::Convert ? options.Files
                                                     : std::vector<std::filesystem::path>())
{
}

ConvertRun::~ConvertRun()
{
    if (committing_.joinable())
        committing_.join();
}

int ConvertRun::Run()
{
    if (options_.Mode == ConvertMode::Convert) {
        Convert_All();
    } else {
        for (std::size_t i = 0; i < options_.Files.size() && !stopSignal_; ++i) {
            const std::filesystem::path& file = options_.Files[i];
            Show_Progress(i, file);
            try {
                Show_Or_Preview(file);
            } catch (const Failure& failure) {
                Fail(file, failure.what());
            } catch (const std::bad_alloc&) {
                Fail(file, "Not enough memory");
            }
        }
    }
    if (const int signal = stopSignal_) {
        const std::lock_guard<std::mutex> lock(output_);
        progress_.Clear();
        Print(stderr, "gridmosa-convert: interrupted: the files done so far are kept, the "
                      "others were not started or were discarded");
        return 128 + signal;
    }
    return failed_ ? 1 : 0;
}

void ConvertRun::Convert_All()
{
    // Each group is committed while the next is converted; its lines are
    // printed before the next group's, so the order is the pictures'. Once a
    // stop is asked for, the staged maps of the group in hand are discarded.
    const std::size_t count = options_.Files.size();
    for (std::size_t first = 0; first < count && !stopSignal_;) {
        std::vector<Outcome> outcomes = Stage_Group(first);
        Finish_Commit();
        if (stopSignal_)
            break;
        std::vector<Entry> group = Collect(first, outcomes);
        first += outcomes.size();
        Start_Commit(std::move(group));
    }
    Finish_Commit();
}

void ConvertRun::Show_Or_Preview(const std::filesystem::path& file)
{
    if (options_.Mode == ConvertMode::Show) {
        Succeed(Show_Map(file));
        return;
    }
    const std::filesystem::path preview =
        Output_Path(Preview_Name_For(file), options_.Output, outputFolder_);
    const std::string identity = File_Identity(preview);
    if (writtenOutputs_.count(identity))
        throw Failure("its preview " + Path_Text(preview) + " was already written for another map");
    Succeed(Preview_Map(file, preview, options_.Force));
    writtenOutputs_.insert(identity);
    writtenOutputs_.insert(File_Identity(preview));
}

std::vector<ConvertRun::Outcome> ConvertRun::Stage_Group(std::size_t first)
{
    const std::vector<std::filesystem::path>& files = options_.Files;
    static const std::size_t groupFiles = Group_Files();
    std::vector<Outcome> outcomes(std::min(groupFiles, std::size_t(files.size()) - first));
    std::atomic<std::size_t> next{0};    // the next picture to take, from first
    std::atomic<std::size_t> pixels{0};  // staged in this group so far
    std::mutex failing;                  // guards unexpected
    std::exception_ptr unexpected;

    auto work = [&] {
        while (pixels.load() < GroupPixels && !stopSignal_) {
            const std::size_t at = next.fetch_add(1);
            if (at >= outcomes.size())
                return;
            const std::filesystem::path& file = files[first + at];
            Show_Progress(first + at, file);
            Outcome& outcome = outcomes[at];
            try {
                const std::filesystem::path map =
                    Output_Path(Map_Path_For(file), options_.Output, outputFolder_);
                outcome.Maps = Stage_Maps(file, map, choices_, pictures_);
                for (const StagedMap& staged : outcome.Maps)
                    pixels += std::size_t(staged.Width) * std::size_t(staged.Height);
            } catch (const Failure& failure) {
                outcome.Failure = failure.what();
            } catch (const std::bad_alloc&) {
                outcome.Failure = "Not enough memory";
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failing);
                unexpected = std::current_exception();
                next = outcomes.size();  // the others stop too
                return;
            }
        }
    };

    // Each picture is independent until its map is committed, so several are
    // decoded and written at once; their results still come in their order.
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < Worker_Count() && i < outcomes.size(); ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer helpers
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (unexpected)
        std::rethrow_exception(unexpected);
    // The pictures taken are first, first + 1, ...: each was taken before the next.
    outcomes.resize(std::min(next.load(), outcomes.size()));
    return outcomes;
}

std::vector<ConvertRun::Entry> ConvertRun::Collect(std::size_t first,
                                                   std::vector<Outcome>& outcomes)
{
    std::vector<Entry> group;
    for (std::size_t at = 0; at < outcomes.size(); ++at) {
        Entry entry;
        entry.Named = options_.Files[first + at];
        Outcome& outcome = outcomes[at];
        if (outcome.Maps.empty()) {
            entry.Failure = outcome.Failure;
            group.push_back(std::move(entry));
            continue;
        }
        // The same picture twice (however named), or two pictures whose maps
        // are one file (tile.png, tile.gif): the first one that converts has it.
        const std::string picture = File_Identity(entry.Named);
        if (givenPictures_.count(picture))
            entry.Failure = "this picture was given before";
        for (const StagedMap& staged : outcome.Maps)
            if (entry.Failure.empty() && writtenOutputs_.count(staged.MapIdentity))
                entry.Failure = Map_Written_Before(staged.Map);
        if (!entry.Failure.empty()) {
            group.push_back(std::move(entry));
            continue;  // its temporaries go with the outcome
        }
        givenPictures_.insert(picture);
        for (const StagedMap& staged : outcome.Maps)
            writtenOutputs_.insert(staged.MapIdentity);
        entry.Maps = std::move(outcome.Maps);
        group.push_back(std::move(entry));
    }
    return group;
}

void ConvertRun::Start_Commit(std::vector<Entry> group)
{
    auto entries = std::make_shared<std::vector<Entry>>(std::move(group));
    try {
        committing_ = std::thread([this, entries] {
            try {
                Commit_Group(*entries);
            } catch (...) {
                commitError_ = std::current_exception();
            }
        });
        return;
    } catch (const std::system_error&) {
    }
    Commit_Group(*entries);  // no thread to be had: the group is committed here
}

void ConvertRun::Finish_Commit()
{
    if (committing_.joinable())
        committing_.join();
    writtenOutputs_.insert(committedMaps_.begin(), committedMaps_.end());
    committedMaps_.clear();
    if (commitError_)
        std::rethrow_exception(std::exchange(commitError_, nullptr));
}

void ConvertRun::Commit_Group(std::vector<Entry>& group)
{
    std::vector<StagedMap*> maps;
    for (Entry& entry : group)
        for (StagedMap& staged : entry.Maps)
            maps.push_back(&staged);
    const std::vector<bool> committed = Commit_Maps(maps);
    std::size_t next = 0;
    for (Entry& entry : group) {
        if (entry.Maps.empty())
            Fail(entry.Named, entry.Failure);
        for (const StagedMap& staged : entry.Maps) {
            if (!committed[next++]) {
                Fail(entry.Named, Path_Text(staged.Map) + ": " + staged.File->Error());
                continue;
            }
            // The map is there now: a later name for the same file finds it.
            committedMaps_.push_back(File_Identity(staged.Map));
            try {
                Succeed(Finish_Map(staged, options_.Check));
            } catch (const Failure& failure) {
                Fail(staged.Map, failure.what());  // --check found the written map wrong
            } catch (const std::bad_alloc&) {
                Fail(staged.Map, "Not enough memory");
            }
        }
    }
}

std::vector<bool> ConvertRun::Commit_Maps(const std::vector<StagedMap*>& maps)
{
    std::vector<bool> committed(maps.size());
    // The maps written as they were staged, together.
    std::vector<ReplacingFile*> files;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i]->File) {
            files.push_back(maps[i]->File.get());
            which.push_back(i);
        }
    std::vector<bool> done = ReplacingFile::Commit_All(files);
    for (std::size_t k = 0; k < which.size(); ++k)
        committed[which[k]] = done[k];
    // Then the frames and tiles made in memory, as many at a time as a group
    // holds open, so that a picture of many of them does not run out of files.
    static const std::size_t groupFiles = Group_Files();
    for (std::size_t i = 0; i < maps.size();) {
        files.clear();
        which.clear();
        for (; i < maps.size() && files.size() < groupFiles; ++i) {
            if (maps[i]->File)
                continue;
            if (Write_Staged_Map(*maps[i])) {
                files.push_back(maps[i]->File.get());
                which.push_back(i);
            }
        }
        done = ReplacingFile::Commit_All(files);
        for (std::size_t k = 0; k < which.size(); ++k)
            committed[which[k]] = done[k];
    }
    return committed;
}

void ConvertRun::Show_Progress(std::size_t index, const std::filesystem::path& file)
{
    const std::lock_guard<std::mutex> lock(output_);
    progress_.Show(int(index + 1), Path_Text(file));
}

void ConvertRun::Succeed(const std::string& result)
{
    // --show prints even with --quiet: its output is what was asked for.
    if (!options_.Quiet || options_.Mode == ConvertMode::Show) {
        const std::lock_guard<std::mutex> lock(output_);
        progress_.Clear();
        if (!Print(stdout, result) && outputError_.empty())
            outputError_ = std::strerror(errno);
    }
}

void ConvertRun::Fail(const std::filesystem::path& file, const std::string& reason)
{
    const std::lock_guard<std::mutex> lock(output_);
    progress_.Clear();
    Print(stderr, "gridmosa-convert: " + Path_Text(file) + ": " + reason);
    failed_ = true;
}
