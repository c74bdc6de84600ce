#include "ConvertRun.h"

#include "MapPath.h"
#include "PathText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace {

// Maps are committed in groups of up to this many files or pixels, so that a
// batch of small pictures shares its flushes to the disk (and holds few files
// open), while large pictures make small groups.
constexpr std::size_t GroupFiles = 64;
constexpr std::size_t GroupPixels = 4'000'000;
// Pictures decoded at once: one per core, and not so many that several of the
// largest pictures crowd the memory.
constexpr unsigned MaxWorkers = 4;

unsigned Worker_Count()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers);
}

void Print(std::FILE* stream, const std::string& text)
{
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
}

}  // namespace

ConvertRun::ConvertRun(const ConvertOptions& options, const KeyChoice& key)
    : options_(options), key_(key), several_(options.Files.size() > 1),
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

bool ConvertRun::Run()
{
    const auto count = std::size_t(options_.Files.size());
    if (options_.Mode == ConvertMode::Convert) {
        // Each group is committed while the next is converted; its results
        // are printed before the next group's, so the order is the pictures'.
        for (std::size_t first = 0; first < count;) {
            std::vector<Outcome> outcomes = Stage_Group(first);
            Finish_Commit();
            std::vector<StagedMap> group = Collect(first, outcomes);
            first += outcomes.size();
            Start_Commit(std::move(group));
        }
        Finish_Commit();
        return !failed_;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::filesystem::path& file = options_.Files[i];
        Show_Progress(i, file);
        try {
            Do(file);
        } catch (const JobFailure& failure) {
            Fail(file, failure.what());
        } catch (const std::bad_alloc&) {
            Fail(file, "not enough memory");
        }
    }
    return !failed_;
}

void ConvertRun::Do(const std::filesystem::path& file)
{
    if (options_.Mode == ConvertMode::Show)
        Succeed(Show_Map(file));
    else
        Succeed(Preview_Map(file, Output_Path(Preview_Name_For(file), options_.Output, several_),
                            options_.Force));
}

std::vector<ConvertRun::Outcome> ConvertRun::Stage_Group(std::size_t first)
{
    const std::vector<std::filesystem::path>& files = options_.Files;
    std::vector<Outcome> outcomes(std::min(GroupFiles, std::size_t(files.size()) - first));
    std::atomic<std::size_t> next{0};    // the next picture to take, from first
    std::atomic<std::size_t> pixels{0};  // staged in this group so far
    std::mutex failing;                  // guards unexpected
    std::exception_ptr unexpected;

    auto work = [&] {
        while (pixels.load() < GroupPixels) {
            const std::size_t at = next.fetch_add(1);
            if (at >= outcomes.size())
                return;
            const std::filesystem::path& file = files[first + at];
            Show_Progress(first + at, file);
            Outcome& outcome = outcomes[at];
            try {
                const std::filesystem::path map =
                    Output_Path(Map_Path_For(file), options_.Output, several_);
                outcome.Staged = Stage_Picture(file, map, key_, options_.Check, pictures_);
                pixels += std::size_t(outcome.Staged->Width) * std::size_t(outcome.Staged->Height);
            } catch (const JobFailure& failure) {
                outcome.Failure = failure.what();
            } catch (const std::bad_alloc&) {
                outcome.Failure = "not enough memory";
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

std::vector<StagedMap> ConvertRun::Collect(std::size_t first, std::vector<Outcome>& outcomes)
{
    std::vector<StagedMap> group;
    for (std::size_t at = 0; at < outcomes.size(); ++at) {
        const std::filesystem::path& file = options_.Files[first + at];
        Outcome& outcome = outcomes[at];
        if (!outcome.Staged) {
            Fail(file, outcome.Failure);
            continue;
        }
        // Two pictures of one name (tile.png, tile.gif) would share a map:
        // the first one that converts has it.
        const std::filesystem::path& map = outcome.Staged->Map;
        const std::string written = std::filesystem::absolute(map).lexically_normal().string();
        if (writtenMaps_.count(written)) {
            Fail(file, "its map " + Path_Text(map) + " was already written for another picture");
            continue;  // its temporary goes with the outcome
        }
        writtenMaps_.insert(written);
        // The picture stays with the outcome, to be freed on this thread while
        // the map is committed on another.
        outcome.Decoded = std::move(outcome.Staged->Decoded);
        group.push_back(std::move(*outcome.Staged));
    }
    return group;
}

void ConvertRun::Start_Commit(std::vector<StagedMap> group)
{
    auto maps = std::make_shared<std::vector<StagedMap>>(std::move(group));
    try {
        committing_ = std::thread([this, maps] {
            try {
                Commit_Group(*maps);
                maps->clear();  // here, not on the converting threads' path
            } catch (...) {
                commitError_ = std::current_exception();
            }
        });
        return;
    } catch (const std::system_error&) {
    }
    Commit_Group(*maps);  // no thread to be had: the group is committed here
}

void ConvertRun::Finish_Commit()
{
    if (committing_.joinable())
        committing_.join();
    if (commitError_)
        std::rethrow_exception(std::exchange(commitError_, nullptr));
}

void ConvertRun::Commit_Group(std::vector<StagedMap>& group)
{
    std::vector<ReplacingFile*> files;
    for (const StagedMap& staged : group)
        files.push_back(staged.File.get());
    const std::vector<bool> committed = ReplacingFile::Commit_All(files);
    for (std::size_t i = 0; i < group.size(); ++i) {
        try {
            if (!committed[i])
                throw JobFailure(Path_Text(group[i].Map) + ": " + group[i].File->Error());
            Succeed(Finish_Map(group[i], options_.Check));
        } catch (const JobFailure& failure) {
            Fail(group[i].Picture, failure.what());
        }
    }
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
        Print(stdout, result);
    }
}

void ConvertRun::Fail(const std::filesystem::path& file, const std::string& reason)
{
    const std::lock_guard<std::mutex> lock(output_);
    progress_.Clear();
    Print(stderr, "gridmosa-convert: " + Path_Text(file) + ": " + reason);
    failed_ = true;
}
