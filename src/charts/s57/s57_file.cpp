/*
 * Reads what identifies a chart cell or an update from its first data record, and writes the
 * update number back into it. Loading fills `Info` from the fields DSID and DSSI; saving splices
 * just the update number into the DSID bytes, so changes to other members of `Info` stay out of
 * the file. DSID is read in sequence, each part starting where the one before it ended.
 */
#include "charts/s57/s57_file.h"

#include "platform/files.h"

namespace {

// The layout of DSID.
constexpr std::size_t PurposeAt = 5;
constexpr std::size_t DataSetNameAt = 7;
constexpr std::size_t DateSize = 8;
constexpr std::size_t StandardEditionAndProductSize = 5;
constexpr int RevisionPurpose = 2;

constexpr std::size_t NationalLevelAt = 2;
constexpr int Ucs2Level = 2;
/// Two records of the largest size that a leader can state.
constexpr qint64 HeadSize = 200'000;

QString ReadUnit(ByteReader& in) {
    return QString::fromLatin1(in.BytesUntil(UnitTerminator));
}

void ReadIdentification(ByteReader in, TS57Info& info) {
    info.IsUpdate = in.Seek(PurposeAt).U8() == RevisionPurpose;
    info.IntendedUsage = in.U8();
    info.DataSetName = ReadUnit(in);
    info.Edition = ReadUnit(in).toInt();
    info.UpdateNumber = ReadUnit(in).toInt();
    info.UpdateDate = in.FixedText(DateSize).trimmed();
    info.IssueDate = in.FixedText(DateSize).trimmed();
    // A DSID that ends here leaves the agency at 0 and the comment empty.
    if (in.Remaining() <= StandardEditionAndProductSize) return;
    ReadUnit(in.Skip(StandardEditionAndProductSize));  // The product's description,
    ReadUnit(in);                                      // and its edition.
    info.Agency = in.Skip(1).U16();
    info.Comment = ReadUnit(in);
}

}  // namespace

TS57Info TS57Info::Read(const TIso8211Record& record) {
    TS57Info info;
    for (const TIso8211Field& field : record.Fields) {
        if (field.Tag == "DSID") ReadIdentification(field.Reader(), info);
        if (field.Tag == "DSSI" && field.Reader().Seek(NationalLevelAt).U8() == Ucs2Level) {
            info.NationalEncoding = S57Encoding::Ucs2;
        }
    }
    return info;
}

TS57Info TS57Info::LoadFromFile(const QString& fileName) {
    ByteReader in(TInputFile(fileName).ReadUpTo(0, HeadSize));
    TIso8211DDR().ReadFromStream(in);
    TIso8211DR first;
    first.ReadFromStream(in);
    return Read(first);
}

void TS57PatchFile::Loaded() {
    // Without records `Info` is reset, so nothing lingers from a file loaded earlier.
    Info = Records.empty() ? TS57Info() : TS57Info::Read(Records.front());
}

QByteArray TS57PatchFile::SaveToStream() {
    // Has to precede the base class's saving, which writes out the records.
    StoreUpdateNumber();
    return TIso8211::SaveToStream();
}

void TS57PatchFile::StoreUpdateNumber() {
    TIso8211Field* field = Records.empty() ? nullptr : Records.front().FindField("DSID");
    if (!field) throw ES57File("DSID");
    const auto afterUnit = [&](std::size_t from) {
        const std::size_t end = field->Data.find(UnitTerminator, from);
        if (end == std::string::npos) throw ES57File("Invalid data set ID");
        return end + 1;
    };
    // Skips the data set name and the edition. With the name "US5" at 7 and its terminator at 10,
    // the edition "2" lies at 11 and the number starts at 13. Turning "9" into "10" then replaces
    // two bytes, terminator included, with three.
    const std::size_t start = afterUnit(afterUnit(DataSetNameAt));
    field->Data.replace(start, afterUnit(start) - start, std::to_string(Info.UpdateNumber) + UnitTerminator);
}
