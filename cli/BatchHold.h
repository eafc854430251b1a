#pragma once
// The signals that would end the tool held across the files of a batch that writes, rather than
// taken and given back for each file, whose cost would then be the hold's more than the file's.
// A file's stamp and its line are never parted: a signal that arrives while a file is worked on
// ends the hold once that file is told, and takes effect as the process had set it up. Nothing
// that may wait without end, such as the next names of a list that its writer has yet to give,
// is waited for under the hold.

#include "TerminationHold.h"

#include <optional>

class TBatchHold {
public:
    // Whether files are held at all: set and bump hold them, show writes nothing.
    explicit TBatchHold(bool holds) : FHolds(holds) {}
    // The batch's end lets go as a wait does: no line is left to a signal after it.
    ~TBatchHold() { LetGo(); }
    TBatchHold(const TBatchHold&) = delete;
    TBatchHold& operator=(const TBatchHold&) = delete;

    // Before a file's work: the hold begins, unless it goes on from the file before.
    void BeforeFile();
    // After its line is told: a signal that arrived meanwhile ends the hold and takes effect.
    void AfterFile();
    // Before a wait: the lines told so far are written out, so that a signal during the wait owes
    // the reader nothing, and the hold ends.
    void LetGo();

private:
    bool FHolds;
    std::optional<TTerminationHold> FHold;
};
