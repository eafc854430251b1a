#pragma once
// The stamp of a file that the caller holds open, step by step: the steps of ReadStamp and
// WriteStamp, for the core's own readers and writers that work on more of the same open file
// under the same lock (ImageStamp, for a PE image's headers and CheckSum). The core's own,
// beneath StampFile and ImageStamp.

#include "StampOutcome.h"
#include "VersionStamp.h"

#include <filesystem>
#include <functional>

class TRawFile;

// Opens the file for reading and reads both fields, never half of a write by this program's
// writers: a stamp that does not add up, as one between a writer's two fields does not, is read
// again under a reader's lock, once any writer of this program that holds the file is done
// (waited for as long as a second writer would wait). Other readers and other programs are never
// waited for, nor kept waiting. Then hands the open file, the stamp read and whether the
// reader's lock is now held to `more`, for a reader that reads more of the file (and may read
// the stamp again), closes the file, and gives the stamp read in `stamp`, which is left as it
// was where the read or `more` fails. The read of ReadStamp, whose `more` does nothing.
using TMoreOfFile = std::function<TStampOutcome(TRawFile& file, TVersionStamp& stamp, bool locked)>;
TStampOutcome ReadStampThen(const std::filesystem::path& path, TVersionStamp& stamp,
                            const TMoreOfFile& more);
// Waits for writers of this program, under the reader's lock, and reads both fields again: for
// a reader that found more of the file not adding up (a PE CheckSum that a writer writes after
// the stamp).
TStampOutcome ReadStampOnceWritersAreDone(TRawFile& file, TVersionStamp& stamp);

// Opens the file for writing under this program's writer lock, held until the file is closed,
// and reads the stamp to be replaced. A second writer waits a few seconds for the lock, then
// fails to open the file (TStampError::FileLocked).
TStampOutcome OpenLockedAndReadStamp(const std::filesystem::path& path, TRawFile& file,
                                     TVersionStamp& stamp);

// Writes `next` over `previous`, the stamp that OpenLockedAndReadStamp read. Room for both fields
// is made before either is written, termination signals wait until the stamp is whole (a caller
// that writes more after it holds them itself, around both), a failed write puts back the old
// bytes of every field it may have touched and the outcome tells what the file then holds, and
// the file's length is checked again after the writes. The fields are flushed, not closed.
TStampOutcome WriteStampFields(TRawFile& file, const TVersionStamp& previous,
                               const TVersionStamp& next);

// Closes a file that was written to, with the outcome of what was written: closing can report a
// failed write-back that the flush did not (on network file systems).
TStampOutcome CloseWritten(TRawFile& file, const TStampOutcome& written);

// What WriteStampFields would meet for want of room, found without writing: the outcome the
// write would give (saWriteFailed, with the reason), or saOk. For a dry run that is to fail
// where the write would.
TStampOutcome RoomForStamp(const TRawFile& file);
