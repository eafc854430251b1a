#pragma once
// What one run of talmoor-stamp was asked to do, once its arguments are understood.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

constexpr const char* ProgramName = "talmoor-stamp";

enum TCommand { cmShow, cmSet, cmBump };

// The exit statuses; with several files the highest one wins.
enum TExitStatus {
    esOk = 0,
    esInconsistent = 1, // also: not the expected version, or a stamp set or bump left alone
    esUsage = 2,
    esFailed = 3,
};

// The FILE operands among the arguments: a bit for each argument that is one, rather than a view
// of each, so that a batch of 100,000 files costs 12.5 KB beside its argument list, not 1.6 MB.
class TFileOperands {
public:
    class TIterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        TIterator() = default;
        TIterator(const TFileOperands* operands, size_t index)
            : FOperands(operands), FIndex(index) {
            SkipNonFiles();
        }
        std::string_view operator*() const { return FOperands->FArguments[FIndex]; }
        TIterator& operator++() {
            ++FIndex;
            SkipNonFiles();
            return *this;
        }
        TIterator operator++(int) {
            TIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const TIterator& other) const { return FIndex == other.FIndex; }

    private:
        void SkipNonFiles() {
            while (FIndex < FOperands->FIsFile.size() && !FOperands->FIsFile[FIndex]) {
                ++FIndex;
            }
        }
        const TFileOperands* FOperands = nullptr;
        size_t FIndex = 0;
    };

    TFileOperands() = default;
    explicit TFileOperands(std::span<const char* const> arguments)
        : FArguments(arguments), FIsFile(arguments.size(), false) {}
    // The argument at index is a FILE.
    void Mark(size_t index) {
        FIsFile[index] = true;
        ++FCount;
    }
    size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    std::string_view front() const { return *begin(); }
    TIterator begin() const { return {this, 0}; }
    TIterator end() const { return {this, FIsFile.size()}; }

private:
    std::span<const char* const> FArguments;
    std::vector<bool> FIsFile;
    size_t FCount = 0;
};

struct TStampRequest {
    TCommand Command = cmShow;
    bool Json = false;
    bool DryRun = false;             // set and bump
    bool Force = false;              // set only: overwrite a stamp that does not add up
    bool PeChecksum = false;         // set and bump: write a PE image's CheckSum anew
    int32_t Version = 0;             // set only
    std::optional<int32_t> Expected; // show only: the version every file must hold
    // Each FILE as given, in the argument list, which outlives the run: a batch of many files
    // holds their names once, and a bit for each argument.
    TFileOperands Files;
    // --files0-from: the list the FILEs are read from instead ("-" for standard input), a view of
    // the argument list too.
    std::optional<std::string_view> FileList;
};
