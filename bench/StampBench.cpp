// How long the core takes: reading and writing the stamp of a client of 4 MiB and of a sparse
// client of 8 GiB (the cost must not grow with the size), and the number rules that every read,
// every selector change and every save run through.
//
// The files lie in a temporary folder under $TMPDIR; bench/run points it at a folder on the
// same disk as the build, because a write's fsync costs nothing on a memory file system.

#include "ImageStamp.h"
#include "PeFixture.h"
#include "RawFile.h"
#include "StampFile.h"
#include "TestFiles.h"
#include "VersionStamp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum TClientFile { cf4MiB, cf8GiBSparse, cf4MiBImage, cf4MiBImageWithChecksum };

// The two client files, made on first use and removed when the program ends.
class TClientFiles {
public:
    TClientFiles() {
        const TVersionStamp stamp{12345, CheckValueOf(12345)};
        MakeStampedFile(FSmall, stamp);
        MakeSparseFile(FHuge, int64_t{8} << 30);
        WriteStamp(FHuge, stamp);
        MakePeFile(FImage, PeFixtureOf(pfPe32, cfZero));
        MakePeFile(FSummed, PeFixtureOf(pfPe32, cfValid));
    }

    fs::path PathOf(TClientFile file) const {
        switch (file) {
        case cf4MiB:
            return FSmall;
        case cf8GiBSparse:
            return FHuge;
        case cf4MiBImage:
            return FImage;
        case cf4MiBImageWithChecksum:
            return FSummed;
        }
        return {};
    }

private:
    TTempDir FFolder;
    fs::path FSmall = FFolder / "client-4MiB.exe";
    fs::path FHuge = FFolder / "client-8GiB.exe";
    fs::path FImage = FFolder / "client-4MiB-pe.exe";
    fs::path FSummed = FFolder / "client-4MiB-pe-checksum.exe";
};

// The client file's path; an empty one where the files cannot be made (no temporary folder, a
// full disk, a file system without sparse files of 8 GiB), so that the benchmarks on it find no
// readable stamp and are skipped with a message.
fs::path ClientPath(TClientFile file) {
    static const std::unique_ptr<TClientFiles> files = []() -> std::unique_ptr<TClientFiles> {
        try {
            return std::make_unique<TClientFiles>();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "cannot make the client files: %s\n", error.what());
            return nullptr;
        }
    }();
    return files ? files->PathOf(file) : fs::path();
}

// The benchmark is skipped, not timed, when its file does not hold a readable stamp: a failure
// path is far cheaper and would pass for a fast success.
bool StampReadable(benchmark::State& state, const fs::path& path) {
    TVersionStamp stamp;
    if (ReadStamp(path, stamp).Result != saOk) {
        state.SkipWithError("the client file holds no readable stamp");
        return false;
    }
    return true;
}

// Times one access to the client file per iteration; the iteration number lets a write change
// the stamp each time, so that every write really changes the bytes on disk.
template <typename TAccess>
void TimeAccess(benchmark::State& state, TClientFile file, TAccess access) {
    const fs::path path = ClientPath(file);
    if (!StampReadable(state, path)) {
        return;
    }
    int64_t iteration = 0;
    for (auto _ : state) {
        if (!access(path, iteration++)) {
            state.SkipWithError("the access failed");
            break;
        }
    }
}

TVersionStamp AlternateStamp(int64_t iteration) {
    const int32_t version = iteration % 2 == 0 ? 12345 : 678;
    return {version, CheckValueOf(version)};
}

bool ReadOnce(const fs::path& path, int64_t) {
    TVersionStamp stamp;
    const bool read = ReadStamp(path, stamp).Result == saOk;
    benchmark::DoNotOptimize(stamp);
    return read;
}

// WriteStamp as the window and the command line call it: open, two writes, fsync, close.
bool WriteOnce(const fs::path& path, int64_t iteration) {
    return WriteStamp(path, AlternateStamp(iteration)).Result == saOk;
}

// The same writes without the fsync: the difference to WriteOnce is what the flush costs.
// In the machine's own byte order: only the cost is of interest here, not the bytes.
bool WriteOnceWithoutFlush(const fs::path& path, int64_t iteration) {
    const TVersionStamp stamp = AlternateStamp(iteration);
    TRawFile raw;
    std::error_code error = raw.Open(path, TRawFile::fmReadWrite);
    if (!error) {
        raw.WriteAt(VersionFieldOffset, &stamp.Version, sizeof stamp.Version, error);
    }
    if (!error) {
        raw.WriteAt(CheckFieldOffset, &stamp.Check, sizeof stamp.Check, error);
    }
    return !error && !raw.Close();
}
// What show does: the stamp and, beside it, the PE facts; the whole file where a CheckSum is set.
bool ReadOnceWithImage(const fs::path& path, int64_t) {
    TVersionStamp stamp;
    std::optional<TPeFacts> image;
    const bool read = ReadStampAndImage(path, stamp, image).Result == saOk;
    benchmark::DoNotOptimize(image);
    return read;
}

void BM_ReadStamp(benchmark::State& state, TClientFile file) {
    TimeAccess(state, file, ReadOnce);
}
void BM_ReadStampAndImage(benchmark::State& state, TClientFile file) {
    TimeAccess(state, file, ReadOnceWithImage);
}
void BM_WriteStamp(benchmark::State& state, TClientFile file) {
    TimeAccess(state, file, WriteOnce);
}
void BM_WriteFieldsWithoutFlush(benchmark::State& state, TClientFile file) {
    TimeAccess(state, file, WriteOnceWithoutFlush);
}

// Asks the system to drop the file's cached pages, so that the next read has to reach the disk;
// false where it cannot be asked.
bool DropCachedPages(const fs::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // Only clean pages can be dropped: write back what the earlier benchmarks left dirty.
    const bool dropped =
        ::fdatasync(descriptor) == 0 && ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(descriptor);
    return dropped;
}

// A read of a client that is not in the page cache, as the first read after copying it in
// from elsewhere can be: two reads from the disk.
void BM_ReadStampUncached(benchmark::State& state, TClientFile file) {
    const fs::path path = ClientPath(file);
    if (!StampReadable(state, path)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool dropped = DropCachedPages(path);
        state.ResumeTiming();
        if (!dropped || !ReadOnce(path, 0)) {
            state.SkipWithError("the pages could not be dropped, or the read failed");
            break;
        }
    }
}

BENCHMARK_CAPTURE(BM_ReadStamp, 4MiB, cf4MiB);
BENCHMARK_CAPTURE(BM_ReadStamp, 8GiB_sparse, cf8GiBSparse);
BENCHMARK_CAPTURE(BM_ReadStampAndImage, 4MiB, cf4MiB);
BENCHMARK_CAPTURE(BM_ReadStampAndImage, 4MiB_pe, cf4MiBImage);
BENCHMARK_CAPTURE(BM_ReadStampAndImage, 4MiB_pe_checksum, cf4MiBImageWithChecksum);
BENCHMARK_CAPTURE(BM_ReadStampUncached, 4MiB, cf4MiB)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteStamp, 4MiB, cf4MiB)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteStamp, 8GiB_sparse, cf8GiBSparse)->UseRealTime();
BENCHMARK_CAPTURE(BM_WriteFieldsWithoutFlush, 4MiB, cf4MiB);
BENCHMARK_CAPTURE(BM_WriteFieldsWithoutFlush, 8GiB_sparse, cf8GiBSparse);

// Every number a stamp can hold in practice, beta and release, in a fixed shuffled order, so
// that no call folds into a constant and no branch is learnt from a plain count.
const std::vector<int32_t>& Versions() {
    static const std::vector<int32_t> versions = [] {
        std::vector<int32_t> all(100000);
        for (size_t i = 0; i < all.size(); ++i) {
            all[i] = static_cast<int32_t>(i);
        }
        std::shuffle(all.begin(), all.end(), std::mt19937(20261222));
        return all;
    }();
    return versions;
}

template <typename TParts> std::vector<TParts> PartsOfVersions(TParts (*split)(int32_t)) {
    std::vector<TParts> parts;
    for (const int32_t version : Versions()) {
        parts.push_back(split(version));
    }
    return parts;
}

std::vector<TVersionStamp> StampsOfVersions() {
    std::vector<TVersionStamp> stamps;
    for (const int32_t version : Versions()) {
        // Every third stamp is off by one, as a foreign file's would be.
        stamps.push_back({version, CheckValueOf(version) + (version % 3 == 0 ? 1 : 0)});
    }
    return stamps;
}

// Runs one rule over the inputs that makeInputs gives, made before the timing starts.
template <typename TMakeInputs, typename TRule>
void BM_Rule(benchmark::State& state, TMakeInputs makeInputs, TRule rule) {
    const auto inputs = makeInputs();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rule(inputs[next]));
        next = next + 1 == inputs.size() ? 0 : next + 1;
    }
}

BENCHMARK_CAPTURE(
    BM_Rule, ReleaseVersion, [] { return PartsOfVersions(SplitRelease); }, ReleaseVersion);
BENCHMARK_CAPTURE(
    BM_Rule, BetaVersion, [] { return PartsOfVersions(SplitBeta); }, BetaVersion);
BENCHMARK_CAPTURE(BM_Rule, CheckValueOf, Versions, CheckValueOf);
BENCHMARK_CAPTURE(BM_Rule, StampMatches, StampsOfVersions, StampMatches);
BENCHMARK_CAPTURE(BM_Rule, StampKindOf, Versions, StampKindOf);
BENCHMARK_CAPTURE(BM_Rule, SplitRelease, Versions, SplitRelease);
BENCHMARK_CAPTURE(BM_Rule, SplitBeta, Versions, SplitBeta);
BENCHMARK_CAPTURE(BM_Rule, VersionText, Versions, VersionText);
BENCHMARK_CAPTURE(BM_Rule, SelectorItemText, Versions, [](int32_t version) {
    return SelectorItemText(static_cast<TSelector>(version % 5), version % 101);
});

// What the window builds once at start: the item lists of all five selectors.
void BM_AllSelectorItems(benchmark::State& state) {
    for (auto _ : state) {
        for (const TSelector selector :
             {seReleaseVendor, seReleaseMajor, seReleaseMinor, seBetaMajor, seBetaMinor}) {
            benchmark::DoNotOptimize(SelectorItems(selector));
        }
    }
}
BENCHMARK(BM_AllSelectorItems);

} // namespace

BENCHMARK_MAIN();
