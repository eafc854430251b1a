#include "FieldWrites.h"

#include "RawFile.h"

namespace {

// A failed put-back is not judged by its error: a file size limit inside a field takes the old
// bytes below it and refuses the rest, which were never changed. The read afterwards judges.
void PutOldBytesBack(TRawFile& file, std::span<const TFieldChange> touched) {
    for (auto field = touched.rbegin(); field != touched.rend(); ++field) {
        std::error_code ignored;
        file.WriteAt(field->Offset, field->Old.data(), field->Old.size(), ignored);
    }
}

TFieldsHeld HeldBy(TRawFile& file, std::span<const TFieldChange> fields) {
    bool allOld = true;
    bool allNew = true;
    for (const TFieldChange& field : fields) {
        TStampFieldBytes held{};
        std::error_code error;
        if (file.ReadAt(field.Offset, held.data(), held.size(), error) != held.size() || error) {
            return fhMixed;
        }
        allOld = allOld && held == field.Old;
        allNew = allNew && held == field.New;
    }
    return allOld ? fhOld : allNew ? fhNew : fhMixed;
}

} // namespace

TFieldsWrite WriteFieldsInTurn(TRawFile& file, std::span<const TFieldChange> fields) {
    TFieldsWrite write;
    for (size_t index = 0; index < fields.size(); ++index) {
        const TFieldChange& field = fields[index];
        file.WriteAt(field.Offset, field.New.data(), field.New.size(), write.Reason);
        if (!write.Reason) {
            continue;
        }
        const std::span<const TFieldChange> touched = fields.first(index + 1);
        PutOldBytesBack(file, touched);
        write.Written = false;
        write.Failed = index;
        write.PutBackFlushed = !file.Flush();
        // The fields never reached count too: beside them, a field that holds its new bytes is
        // not a new stamp.
        write.Held = HeldBy(file, fields);
        return write;
    }
    return write;
}
