#include "BatchHold.h"

#include "ToolOutput.h"

void TBatchHold::BeforeFile() {
    if (FHolds && !FHold) {
        FHold.emplace(WriteOutOutput);
    }
}

void TBatchHold::AfterFile() {
    if (FHold && FHold->SignalArrived()) {
        FHold.reset();
    }
}

void TBatchHold::LetGo() {
    if (FHold) {
        WriteOutOutput();
        FHold.reset();
    }
}
