#include "ImageStamp.h"

#include "FieldWrites.h"
#include "OpenStamp.h"
#include "PeImage.h"
#include "RawFile.h"
#include "TerminationHold.h"

namespace {

// The facts of the image as the file holds it, its checksum worked out only where one is set.
std::optional<TPeFacts> FactsOfFile(TRawFile& file) {
    const std::optional<TPeLayout> layout = PeLayoutOf(ReadPeHeaderBytes(file));
    if (!layout) {
        return std::nullopt;
    }
    const TFileView asItIs(file);
    // Left at a total of 0 when no checksum is set; ChecksumStateOf then gives pcNone without
    // looking at it.
    TWordSum sum{&asItIs, layout->CheckSumOffset};
    std::error_code error;
    if (layout->StoredCheckSum != 0) {
        error = SumWords(file, {&sum});
    }
    return PeFactsOf(*layout, ChecksumStateOf(*layout, sum, file.Size(), error));
}

// The image as found and as the new stamp leaves it, from one read through the file where a
// checksum is set or asked for.
class TStampingStudy {
public:
    // Both layouts come from one read of the headers. The stamped one is parsed anew because stamp
    // fields lying in the headers can change what they say, so either layout may be empty without
    // the other.
    TStampingStudy(TRawFile& file, const TVersionStamp& next)
        : FFound(file), FStamped(file, LaidStamp(next)) {
        const TPeHeaderBytes headers = ReadPeHeaderBytes(file);
        FFoundLayout = PeLayoutOf(headers);
        FStampedLayout = PeLayoutOf(HeaderBytesIn(headers, FStamped));
    }

    TImageStamping Result(bool updateChecksum) {
        const bool foundSum = FFoundLayout && FFoundLayout->StoredCheckSum != 0;
        // A CheckSum of 0 still needs the sum when a new value was asked for.
        const bool stampedSum =
            FStampedLayout && (FStampedLayout->StoredCheckSum != 0 || updateChecksum);
        // Without a layout the offset 0 is never used, since that sum does not join the list.
        TWordSum found{&FFound, FFoundLayout ? FFoundLayout->CheckSumOffset : 0};
        TWordSum stamped{&FStamped, FStampedLayout ? FStampedLayout->CheckSumOffset : 0};
        std::vector<TWordSum*> sums;
        if (foundSum) {
            sums.push_back(&found);
        }
        if (stampedSum) {
            sums.push_back(&stamped);
        }
        // Both sums share one pass, so a failed read spoils both.
        const std::error_code error =
            sums.empty() ? std::error_code{} : SumWords(FFound.File(), sums);
        TImageStamping result;
        if (FFoundLayout) {
            result.Before = PeFactsOf(*FFoundLayout,
                                      ChecksumStateOf(*FFoundLayout, found, FFound.Size(), error));
        }
        if (FStampedLayout) {
            result.After = PeFactsOf(
                *FStampedLayout, ChecksumStateOf(*FStampedLayout, stamped, FFound.Size(), error));
            // After still describes the old CheckSum field here; MarkWritten or the plan turns it
            // to pcValid later.
            if (updateChecksum) {
                result.Checksum = ChecksumToWrite(stamped, error);
            }
        }
        return result;
    }

private:
    TFileView FFound;
    TFileView FStamped;
    std::optional<TPeLayout> FFoundLayout;
    std::optional<TPeLayout> FStampedLayout;

    TPeChecksumWrite ChecksumToWrite(const TWordSum& stamped, std::error_code error) const {
        TPeChecksumWrite write;
        write.Offset = FStampedLayout->CheckSumOffset;
        write.Old = FStampedLayout->StoredCheckSum;
        if (StampOverlaps(write.Offset, write.Offset + StampFieldSize)) {
            write.Result = pwOverlapsStamp;
        } else if (error) {
            write.Result = pwUnreadable;
            write.Reason = error;
        } else {
            const std::optional<uint32_t> matching = SelfMatchingChecksum(stamped, FFound.Size());
            write.Value = matching.value_or(PeChecksumOf(stamped, FFound.Size()));
            write.SelfMatching = matching.has_value();
        }
        return write;
    }
};

std::optional<TVersionStamp> StudyRule(const TStampRule& rule, const TVersionStamp& previous,
                                       TRawFile& file, bool updateChecksum, TImageStamping& image) {
    const std::optional<TVersionStamp> next = rule(previous);
    if (next) {
        image = TStampingStudy(file, *next).Result(updateChecksum);
    } else {
        // With no stamp to write, After and Checksum stay empty, so WriteChecksum has nothing to
        // do.
        image.Before = FactsOfFile(file);
    }
    return next;
}

// A planned CheckSum, once written, is the stamped file's own; one half written is nobody's.
void MarkWritten(TImageStamping& image, TPeChecksumResult result) {
    image.Checksum->Result = result;
    if (result == pwWritten) {
        image.Checksum->Reason.clear();
        image.After->Checksum = image.Checksum->SelfMatching ? pcValid : pcStale;
    } else if (result == pwHalfWritten) {
        image.After->Checksum = pcStale;
    }
}

// What a failed write of the CheckSum leaves, told by what the field holds once its old bytes
// went back.
TPeChecksumResult ResultOfFailedWrite(const TFieldsWrite& write) {
    if (write.Held == fhOld && write.PutBackFlushed) {
        return pwWriteFailed;
    }
    if (write.Held == fhNew) {
        return write.PutBackFlushed ? pwWritten : pwFlushFailed;
    }
    return pwHalfWritten;
}

// What WriteChecksum would meet for want of room, as the stamp's RoomForStamp.
std::error_code RoomForChecksum(const TRawFile& file, const TPeChecksumWrite& write) {
    if (const std::error_code error = file.RoomToReserve(write.Offset, StampFieldSize)) {
        return error;
    }
    return file.RoomToWrite(write.Offset, StampFieldSize);
}

// Room first, so that a full disk fails before the field changes; then the write and the flush.
void WriteChecksum(TRawFile& file, TImageStamping& image) {
    if (!image.Checksum || image.Checksum->Result != pwPlanned) {
        return;
    }
    TPeChecksumWrite& write = *image.Checksum;
    write.Reason = file.Reserve(write.Offset, StampFieldSize);
    if (write.Reason) {
        MarkWritten(image, pwWriteFailed);
        return;
    }
    const TFieldChange field{write.Offset, StampFieldBytes(static_cast<int32_t>(write.Old)),
                             StampFieldBytes(static_cast<int32_t>(write.Value))};
    const TFieldsWrite written = WriteFieldsInTurn(file, {&field, 1});
    if (!written.Written) {
        write.Reason = written.Reason;
        MarkWritten(image, ResultOfFailedWrite(written));
        return;
    }
    write.Reason = file.Flush();
    MarkWritten(image, write.Reason ? pwFlushFailed : pwWritten);
}

// Opens the file as a write opens it (for writing, under the writers' lock), reads the stamp and
// works out the one the rule gives and what it does to the image: whether there is one to write.
bool StudyReplacement(const std::filesystem::path& path, TRawFile& file, const TStampRule& rule,
                      bool updateChecksum, TImageReplacement& replacement) {
    TVersionStamp previous;
    replacement.Stamp.Read = OpenLockedAndReadStamp(path, file, previous);
    if (replacement.Stamp.Read.Result != saOk) {
        return false;
    }
    replacement.Stamp.Found = previous;
    replacement.Next = StudyRule(rule, previous, file, updateChecksum, replacement.Image);
    replacement.Stamp.Refused = !replacement.Next;
    return !replacement.Stamp.Refused;
}

} // namespace

TStampOutcome TStampReplacement::Outcome() const {
    return Write.value_or(Read);
}

TStampOutcome ReadStampAndImage(const std::filesystem::path& path, TVersionStamp& stamp,
                                std::optional<TPeFacts>& image) {
    image.reset();
    return ReadStampThen(path, stamp, [&](TRawFile& file, TVersionStamp& read, bool locked) {
        image = FactsOfFile(file);
        // A CheckSum that does not match may be one that a writer of this program is about to
        // write anew, under its lock: read again, stamp and all, once it is done, unless the lock
        // is held.
        if (image && image->Checksum == pcStale && !locked) {
            if (const TStampOutcome outcome = ReadStampOnceWritersAreDone(file, read);
                outcome.Result != saOk) {
                return outcome;
            }
            image = FactsOfFile(file);
        }
        return TStampOutcome{};
    });
}

TImageReplacement ReplaceImageStamp(const std::filesystem::path& path, const TStampRule& rule,
                                    bool updateChecksum) {
    TImageReplacement replacement;
    TRawFile file;
    if (!StudyReplacement(path, file, rule, updateChecksum, replacement)) {
        return replacement;
    }
    TStampOutcome written;
    {
        // Termination signals wait until the stamp and its CheckSum are both whole.
        const TTerminationHold hold;
        written = WriteStampFields(file, replacement.Stamp.Found.value(), *replacement.Next);
        if (written.Result == saOk) {
            WriteChecksum(file, replacement.Image);
        }
    }
    replacement.Stamp.Write = CloseWritten(file, written);
    return replacement;
}

TImageReplacement PlanImageStamp(const std::filesystem::path& path, const TStampRule& rule,
                                 bool updateChecksum) {
    TImageReplacement plan;
    // The file opened as the write opens it, so that a file the write would refuse fails the
    // plan the same way; then only read.
    TRawFile file;
    if (!StudyReplacement(path, file, rule, updateChecksum, plan)) {
        return plan;
    }
    // A write that would fail for want of room fails the plan with the write's outcome.
    if (const TStampOutcome room = RoomForStamp(file); room.Result != saOk) {
        plan.Stamp.Write = room;
        return plan;
    }
    if (plan.Image.Checksum && plan.Image.Checksum->Result == pwPlanned) {
        if (const std::error_code error = RoomForChecksum(file, *plan.Image.Checksum)) {
            plan.Image.Checksum->Result = pwWriteFailed;
            plan.Image.Checksum->Reason = error;
            return plan;
        }
        plan.Image.After->Checksum = plan.Image.Checksum->SelfMatching ? pcValid : pcStale;
    }
    return plan;
}
