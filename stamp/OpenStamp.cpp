#include "OpenStamp.h"

#include "FieldWrites.h"
#include "LockWait.h"
#include "RawFile.h"
#include "StampError.h"
#include "StampFields.h"
#include "TerminationHold.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A lock is mostly held for a read or a flush, so the first retries come soon.
constexpr auto FirstLockRetry = std::chrono::milliseconds(1);
constexpr auto LongestLockRetry = std::chrono::milliseconds(20);

bool HoldsField(const TRawFile& file, int64_t offset) {
    return file.Size() >= offset + StampFieldSize;
}

// Reads one field; fewer than four bytes count as a field that is not there.
bool ReadField(TRawFile& file, int64_t offset, int32_t& value, std::error_code& reason) {
    TStampFieldBytes bytes{};
    if (!HoldsField(file, offset) ||
        file.ReadAt(offset, bytes.data(), bytes.size(), reason) != bytes.size()) {
        return false;
    }
    value = StampFieldValue(bytes);
    return true;
}

TStampOutcome Failure(TStampAccessResult result, std::error_code reason = {}) {
    return {result, reason};
}

TStampOutcome ReadFields(TRawFile& file, TVersionStamp& stamp) {
    std::error_code reason;
    if (!ReadField(file, VersionFieldOffset, stamp.Version, reason)) {
        return Failure(saVersionNotFound, reason);
    }
    // The file holds the check field too (the order asserted in StampFields.h): only a failed read
    // gets here.
    if (!ReadField(file, CheckFieldOffset, stamp.Check, reason)) {
        return Failure(saCheckNotFound, reason);
    }
    return {};
}

bool Busy(const std::error_code& error) {
    return error == std::errc::resource_unavailable_try_again;
}

// Waits for a writer of this program to finish with the file, but not for ever: a writer for
// any other reader or writer, a reader only for writers. Nothing of the file is written yet, so
// a caller's termination hold lets go for the wait, which is another writer's time.
std::error_code WaitForTheLock(TRawFile& file) {
    if (const std::error_code error = file.TryLock(); !Busy(error)) {
        return error;
    }
    const TTerminationHoldGap gap;
    const auto deadline = std::chrono::steady_clock::now() + LockWaitLimit;
    for (auto retry = FirstLockRetry;; retry = std::min(retry * 2, LongestLockRetry)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return make_error_code(TStampError::FileLocked);
        }
        std::this_thread::sleep_for(retry);
        if (const std::error_code error = file.TryLock(); !Busy(error)) {
            return error;
        }
    }
}

// Waits for writers, under the reader's lock, and reads both fields again.
TStampOutcome ReadFieldsOnceWritersAreDone(TRawFile& file, TVersionStamp& stamp) {
    if (const std::error_code reason = WaitForTheLock(file)) {
        return Failure(saOpenFailed, reason);
    }
    return ReadFields(file, stamp);
}

// Both fields, never half of a write: a writer of this program writes the version first, so
// between its two fields the file holds the new version beside the old check, a stamp that does
// not add up. Only such a stamp has the reader wait for writers and read again (`locked`); a
// stamp that adds up costs no more than its two reads.
TStampOutcome ReadWholeFields(TRawFile& file, TVersionStamp& stamp, bool& locked) {
    const TStampOutcome outcome = ReadFields(file, stamp);
    locked = outcome.Result == saOk && !StampMatches(stamp);
    return locked ? ReadFieldsOnceWritersAreDone(file, stamp) : outcome;
}

// Opens the file for writing and takes the writer lock; the size is the one under the lock.
std::error_code OpenLocked(const std::filesystem::path& path, TRawFile& file) {
    if (const std::error_code error = file.Open(path, TRawFile::fmReadWrite)) {
        return error;
    }
    if (const std::error_code error = WaitForTheLock(file)) {
        return error;
    }
    return file.UpdateSize();
}

// Another program may have cut the file short since it was read (while the caller worked out what
// to write, say): a write past its end would lengthen it, so the size is taken again.
TStampOutcome StillHoldsTheStamp(TRawFile& file) {
    if (const std::error_code reason = file.UpdateSize()) {
        return Failure(saWriteFailed, reason);
    }
    // Holding the version field, it holds the check field too (the order asserted in
    // StampFields.h).
    if (!HoldsField(file, VersionFieldOffset)) {
        return Failure(saVersionNotFound);
    }
    return {};
}

// The fields in the order of writing.
constexpr int64_t FieldOffsets[] = {VersionFieldOffset, CheckFieldOffset};

// Storage for both fields before either is written, so a full disk fails the write while the
// file is still untouched (a sparse client may hold either field in a hole).
std::error_code ReserveFields(TRawFile& file) {
    for (const int64_t offset : FieldOffsets) {
        if (const std::error_code error = file.Reserve(offset, StampFieldSize)) {
            return error;
        }
    }
    return {};
}

// What a failed write of the stamp leaves, told by what the file holds once the old bytes went
// back: `putBack` where that is the old stamp, as the storage holds it.
TStampAccessResult ResultOfFailedWrite(const TFieldsWrite& write, TStampAccessResult putBack) {
    if (write.Held == fhOld && write.PutBackFlushed) {
        return putBack;
    }
    // The failed write had stored its bytes, and they stayed: the new stamp is whole.
    if (write.Held == fhNew) {
        return write.PutBackFlushed ? saOk : saFlushFailed;
    }
    return saStampHalfWritten;
}

// The version first, then the check, then the flush. A write that fails has the old bytes put
// back: the file holds its old stamp whole, or the outcome says what it holds.
TStampOutcome WriteChanges(TRawFile& file, const TVersionStamp& previous,
                           const TVersionStamp& next) {
    const TFieldChange fields[] = {
        {VersionFieldOffset, StampFieldBytes(previous.Version), StampFieldBytes(next.Version)},
        {CheckFieldOffset, StampFieldBytes(previous.Check), StampFieldBytes(next.Check)},
    };
    // The outcome where the field of the same index failed and the old stamp is back.
    constexpr TStampAccessResult PutBack[] = {saWriteFailed, saCheckWriteFailed};
    const TFieldsWrite write = WriteFieldsInTurn(file, fields);
    if (!write.Written) {
        const TStampAccessResult result = ResultOfFailedWrite(write, PutBack[write.Failed]);
        return result == saOk ? TStampOutcome{} : Failure(result, write.Reason);
    }
    if (const std::error_code reason = file.Flush()) {
        return Failure(saFlushFailed, reason);
    }
    return {};
}

// The writes never change the file's length, so a change means that another program cut the
// file short (or lengthened it) meanwhile, which the lock cannot prevent: whatever the writes
// gave, the file is not what they left. A size that cannot be taken tells nothing.
bool LengthKept(TRawFile& file, int64_t size) {
    if (file.UpdateSize()) {
        return true;
    }
    return file.Size() == size;
}

} // namespace

TStampOutcome ReadStampThen(const std::filesystem::path& path, TVersionStamp& stamp,
                            const TMoreOfFile& more) {
    TRawFile file;
    if (const std::error_code reason = file.Open(path, TRawFile::fmRead)) {
        return Failure(saOpenFailed, reason);
    }
    TVersionStamp read;
    bool locked = false;
    if (const TStampOutcome outcome = ReadWholeFields(file, read, locked); outcome.Result != saOk) {
        return outcome;
    }
    if (const TStampOutcome outcome = more(file, read, locked); outcome.Result != saOk) {
        return outcome;
    }
    // Closing a file that was only read cannot lose data, so its outcome is not reported.
    file.Close();
    stamp = read;
    return {};
}

TStampOutcome ReadStampOnceWritersAreDone(TRawFile& file, TVersionStamp& stamp) {
    return ReadFieldsOnceWritersAreDone(file, stamp);
}

TStampOutcome OpenLockedAndReadStamp(const std::filesystem::path& path, TRawFile& file,
                                     TVersionStamp& stamp) {
    if (const std::error_code reason = OpenLocked(path, file)) {
        return Failure(saOpenFailed, reason);
    }
    return ReadFields(file, stamp);
}

// The size is checked once more under the hold, just before the first byte changes, so that
// little time is left for a cut to go unseen.
TStampOutcome WriteStampFields(TRawFile& file, const TVersionStamp& previous,
                               const TVersionStamp& next) {
    if (const std::error_code reason = ReserveFields(file)) {
        return Failure(saWriteFailed, reason);
    }
    const TTerminationHold hold;
    if (const TStampOutcome outcome = StillHoldsTheStamp(file); outcome.Result != saOk) {
        return outcome;
    }
    const int64_t size = file.Size();
    const TStampOutcome outcome = WriteChanges(file, previous, next);
    if (!LengthKept(file, size)) {
        return Failure(saLengthChanged);
    }
    return outcome;
}

TStampOutcome CloseWritten(TRawFile& file, const TStampOutcome& written) {
    if (const std::error_code reason = file.Close(); reason && written.Result == saOk) {
        return Failure(saFlushFailed, reason);
    }
    return written;
}

TStampOutcome RoomForStamp(const TRawFile& file) {
    // As WriteStampFields meets them: the reservation of both fields, then the writes.
    for (const int64_t offset : FieldOffsets) {
        if (const std::error_code reason = file.RoomToReserve(offset, StampFieldSize)) {
            return Failure(saWriteFailed, reason);
        }
    }
    for (const int64_t offset : FieldOffsets) {
        if (const std::error_code reason = file.RoomToWrite(offset, StampFieldSize)) {
            return Failure(saWriteFailed, reason);
        }
    }
    return {};
}
