/*
 * Turns a TCvnMapInfo into the byte record in which a map is stored, and back. WriteRecord begins
 * with a zero word and a kind for the three short forms, or with the full form, whose first word
 * is the length of the name; ReadRecord tells them apart by that word. The fields carry no tags,
 * so each writer and its reader must keep the same order and widths. All forms end with a block of
 * XML for the identifier, frames and addresses. ReadRecord fills a fresh record and assigns it
 * last, so a throw while reading leaves the target as it was.
 */
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/translate.h"
#include "geodesy/projections/projection.h"
#include "maprecord/map_info.h"
#include "maprecord/record_loaders.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/stored_text.h"

namespace {

/// Stands where a full record has the length of its name, which therefore is never empty.
constexpr std::int32_t ShortFormMark = 0;
// These numbers stand in stored records and must keep their values.
enum ShortFormKind : std::int32_t { EngineKind = 1, VectorKind = 2, KrenlowKind = 3 };

// The flags word of the full form holds the date-line mark in bit 0 and the record version in bits
// 24 to 30. Version 1 with the mark set is 0x01000001.
constexpr std::uint32_t DateLineFlag = 1;
constexpr int VersionShift = 24;
constexpr std::uint32_t VersionMask = 0x7F;
constexpr std::uint32_t RecordVersion = 1;

// Sizes in bytes as stored, not as in memory: a polygon point is two 32-bit numbers, a reference
// point two doubles and two 32-bit numbers, a saved view three 8-byte and two 4-byte fields.
constexpr std::size_t LengthSize = 4;
constexpr std::size_t PolyPointSize = 8;
constexpr std::size_t RefPointSize = 24;
constexpr std::size_t SavedViewSize = 32;
/// Saved view, its flag, the flag of the bounds, the bounds.
constexpr std::size_t ViewBlockSize = 66;

const QString FrameElement = "frame";
const QString IndexUrlElement = "quenlink_index_url";
const QString DownloadUrlElement = "quenlink_download_url";

QByteArray ReadBlock(ByteReader& in) {
    return in.Bytes(in.U32());
}

void WriteBlock(ByteWriter& out, const QByteArray& bytes) {
    out.U32(bytes.size()).Bytes(bytes);
}

/// Older records end before their later fields.
QByteArray ReadOptionalBlock(ByteReader& in) {
    // At least six bytes must remain. A last block that is empty takes only the four bytes of its
    // length, and so gives the same result as one that is absent.
    return in.Remaining() > LengthSize + 1 ? ReadBlock(in) : QByteArray();
}

TSavedView ReadSavedView(ByteReader& in) {
    TSavedView view;
    // A braced list is evaluated from left to right, so the latitude is read first, as
    // WriteSavedView puts it. Arguments in parentheses would have no such order; the bounds and
    // the points below rely on the same rule.
    view.Centre = {in.F64(), in.F64()};
    view.Extra = in.U64();
    view.Scale = in.I32();
    view.Value = in.U32();
    return view;
}

void WriteSavedView(ByteWriter& out, const TSavedView& view) {
    out.F64(view.Centre.Latitude).F64(view.Centre.Longitude).U64(view.Extra).I32(view.Scale).U32(view.Value);
}

/// The file name; then, behind a zero, the source data or the cell files, each with a zero of its own.
QByteArray JoinFileField(const TCvnMapInfo& record) {
    QByteArray more = record.SourceData;
    if (more.isEmpty()) {
        // Each cell ends with its own zero, so a file A with the cells B and C becomes A, zero, B,
        // zero, C, zero. Source data takes the place of the cells when the record has both.
        for (const QString& cell : record.CellFiles()) more += EncodeStoredText(cell) + '\0';
    }
    return more.isEmpty() ? EncodeStoredText(record.FileName) : EncodeStoredText(record.FileName) + '\0' + more;
}

// Undoes JoinFileField. What follows the first zero is source data when it starts with the
// collection tag or an XML declaration, and otherwise a list of cells.
void SplitFileField(TCvnMapInfo& record, const QByteArray& field) {
    const QByteArrayList parts = field.split('\0');
    record.FileName = DecodeStoredText(parts.front());
    const QByteArray more = field.mid(parts.front().size() + 1);
    if (more.startsWith(EncCollectionTag) || more.startsWith("<?xml")) {
        record.SourceData = more;
        return;
    }
    // The zero behind the last cell makes the split end with an empty part, which the bound leaves
    // out: A, B, C and the empty part add only B and C.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) record.AddCellFile(DecodeStoredText(parts[i]));
}

void ReadVectorForm(TCvnMapInfo& record, ByteReader& in) {
    record.IsVectorMap = true;
    record.Name = in.Text32();
    SplitFileField(record, ReadBlock(in));
    record.RightsNotice = DecodeStoredText(ReadOptionalBlock(in));
    record.InfoText = DecodeStoredText(ReadOptionalBlock(in));

    // A short or absent block is padded with zeros to 66 bytes, so that missing flags read as
    // false and neither the view nor the bounds are set.
    ByteReader block(ReadOptionalBlock(in).leftJustified(ViewBlockSize, '\0'));
    // Both flags lie behind the view, so it is read first and kept only when its flag is set.
    const TSavedView view = ReadSavedView(block);
    if (block.Bool()) record.SavedView = view;
    if (block.Bool()) record.Bounds = {block.F64(), block.F64(), block.F64(), block.F64()};
}

void WriteVectorForm(const TCvnMapInfo& record, ByteWriter& out) {
    out.Text32(record.Name);
    WriteBlock(out, JoinFileField(record));
    out.Text32(record.RightsNotice).Text32(record.InfoText).U32(ViewBlockSize);
    // An absent view or absent bounds are written as default values, which keeps the block at its
    // fixed size; the two flags tell the reader to ignore them.
    WriteSavedView(out, record.SavedView.value_or(TSavedView{}));
    const TMapBounds bounds = record.Bounds.value_or(TMapBounds{});
    out.Bool(record.SavedView.has_value()).Bool(record.Bounds.has_value());
    out.F64(bounds.North).F64(bounds.West).F64(bounds.South).F64(bounds.East);
}

TProjection ReadProjection(ByteReader& in) {
    // Only the low byte of the word gives the type. WriteFullForm refuses the same type that is
    // refused here.
    const auto type = static_cast<ProjectionType>(in.U32() & 0xFF);
    if (type == ProjectionType::ArcSeconds) throw EBadData("Unrecognized Projection");
    TProjection projection(type);
    projection.SetParamBlock(ReadBlock(in));
    return projection;
}

void ReadPoints(TCvnMapInfo& record, ByteReader& in) {
    record.BorderPolygon.resize(in.CheckCount(in.I32(), PolyPointSize));
    for (TPolyPt& point : record.BorderPolygon) point = {.X = in.I32(), .Y = in.I32()};
    record.RefPoints.resize(in.CheckCount(in.I32(), RefPointSize));
    for (TRefPt& point : record.RefPoints) point = {in.F64(), in.F64(), in.I32(), in.I32()};
}

// A record may end before some of these fields, so each is read only while enough bytes remain,
// and those not reached keep their defaults. A new field can only go behind the ones already
// there.
void ReadLaterFields(TCvnMapInfo& record, ByteReader& in) {
    if (in.Remaining() >= LengthSize) record.SoundingsUnits = in.Text32();
    if (in.Remaining() >= sizeof(std::int32_t)) record.SourceIndex = in.I32();
    if (in.Remaining() > 1 + SavedViewSize) {
        const bool hasView = in.Bool();
        // Read even when the flag is off, because its 32 bytes are stored anyway and the source
        // data follows them.
        const TSavedView view = ReadSavedView(in);
        if (hasView) record.SavedView = view;
    }
    if (in.Remaining() > LengthSize) record.SourceData = ReadBlock(in);
    record.ReadXmlMetadata(ReadOptionalBlock(in));
}

/// Characters that the encoding lacks become references.
QByteArray ToLatin1Xml(const QString& xml) {
    QByteArray bytes = R"(<?xml version="1.0" encoding="ISO-8859-1"?>)";
    // Goes by whole code points, so a character of two UTF-16 units gives one reference. Codes up
    // to 255 are the same in Latin-1 and Unicode and go out as single bytes; U+0416 becomes a
    // reference to number 1046.
    for (const uint character : xml.toUcs4()) {
        if (character <= 0xFF) {
            bytes += static_cast<char>(character);
        } else {
            bytes += "&#" + QByteArray::number(character) + ';';
        }
    }
    return bytes;
}

QUuid ParseGuid(QStringView text) {
    const QUuid guid = QUuid::fromString(text);
    // fromString gives a null identifier for malformed text as well as for the null identifier
    // itself, so the text is compared to tell the two apart.
    if (guid.isNull() && text != QUuid().toString()) throw EBadData("Invalid map identifier: " + text.toString());
    return guid;
}

}  // namespace

// The tests go in order of precedence: a record that has an engine is stored in the engine's form
// even when it is also a vector map. Of a Krenlow map only the name and the XML block are stored.
QByteArray TCvnMapInfo::WriteRecord() const {
    ByteWriter out;
    if (IsKrenlowMap) {
        out.I32(ShortFormMark).I32(KrenlowKind).Text32(Name);
    } else if (Engine) {
        WriteBlock(out.I32(ShortFormMark).I32(EngineKind), Engine->SaveToString());
    } else if (IsVectorMap) {
        WriteVectorForm(*this, out.I32(ShortFormMark).I32(VectorKind));
    } else {
        WriteFullForm(out);
    }
    WriteBlock(out, WriteXmlMetadata());
    return out.Data();
}

void TCvnMapInfo::WriteFullForm(ByteWriter& out) const {
    const TProjection& projection = RequireProjection();
    if (projection.GetTypeCode() == ProjectionType::ArcSeconds) throw ECorvane("Unrecognized Projection");
    // The name must not be empty, since ReadRecord would take its zero length for the mark of a
    // short form. The base name of the file stands in for it, and then a fixed word.
    QString name = Name.isEmpty() ? BaseNameOf(FileName) : Name;
    if (name.isEmpty()) name = "Map";

    out.Text32(name).Text32(FileName).Text32(InfoText).Text32(RightsNotice).Text32(ChartNumber);
    out.F64(EditionDate).I32(Scale).Bool(ExtraFlag).U64(ExtraValue);
    WriteBlock(out, Datum.SaveToString());
    WriteBlock(out.U32(static_cast<std::uint32_t>(projection.GetTypeCode())), projection.GetParams());
    WriteBlock(out, Calibration.SaveToString());
    out.U32(BorderPolygon.size());
    for (const TPolyPt& point : BorderPolygon) out.I32(point.X).I32(point.Y);
    out.U32(RefPoints.size());
    for (const TRefPt& point : RefPoints) out.F64(point.Lat).F64(point.Lon).I32(point.X).I32(point.Y);
    // The current version tells ReadFullForm to keep the stored calibration instead of computing
    // it from the reference points. The date-line mark is set when either the record or its
    // projection has it.
    out.U32(RecordVersion << VersionShift | (CrossesDateLine || projection.CrossesDateLine ? DateLineFlag : 0));
    out.Text32(SoundingsUnits).I32(SourceIndex).U8(SavedView ? 0xFF : 0);
    WriteSavedView(out, SavedView.value_or(TSavedView{}));
    WriteBlock(out, SourceData);
}

void TCvnMapInfo::ReadRecord(const QByteArray& bytes) {
    ByteReader in(bytes);
    TCvnMapInfo record;
    if (in.I32() == ShortFormMark) {
        record.ReadShortForm(in);
    } else {
        // The word just read was the length of the name, so the reader goes back to the start.
        record.ReadFullForm(in.Seek(0));
    }
    Assign(record);
}

void TCvnMapInfo::ReadShortForm(ByteReader& in) {
    switch (in.I32()) {
        case EngineKind:
            // The hook is filled at start-up; without it a record of this kind cannot be restored
            // and reading throws.
            if (!RecordLoaders().RestoreEngine) throw ECorvane("Map engine not available");
            RecordLoaders().RestoreEngine(*this, ReadBlock(in));
            try {
                ComputeResolution();
            } catch (const ECorvane&) {
                // The engine or its disc is away just now. The map keeps its place in the library all the same.
            }
            break;
        case VectorKind: ReadVectorForm(*this, in); break;
        case KrenlowKind:
            SetKrenlowMap(true);
            SetName(in.Text32());
            break;
        // An unknown kind ends the reading without an error: the length of its content is not
        // known, so the XML block behind it cannot be found.
        default: return;
    }
    ReadXmlMetadata(ReadOptionalBlock(in));
}

void TCvnMapInfo::ReadFullForm(ByteReader& in) {
    for (QString* text : {&Name, &FileName, &InfoText, &RightsNotice, &ChartNumber}) *text = in.Text32();
    EditionDate = in.F64();
    Scale = in.I32();
    // Any byte other than 1 counts as false.
    ExtraFlag = in.U8() == 1;
    ExtraValue = in.U64();
    Datum.LoadFromString(ReadBlock(in));
    SetProjection(ReadProjection(in));
    Calibration.LoadFromString(ReadBlock(in));
    ReadPoints(*this, in);
    const std::uint32_t flags = in.U32();
    CrossesDateLine = flags & DateLineFlag;
    ReadLaterFields(*this, in);

    // Version 0 has its calibration worked out from the reference points, which must have been
    // read by now; later versions use the stored one and only align the projection. The resolution
    // comes last, since it follows from the calibration.
    if ((flags >> VersionShift & VersionMask) == 0) {
        CalibrateFromRefPoints(Calibration);
    } else {
        AlignProjection();
    }
    ComputeResolution();
}

QByteArray TCvnMapInfo::WriteXmlMetadata() const {
    QString text;
    QXmlStreamWriter xml(&text);
    const auto writeAttribute = [&xml](const QString& name, const QString& value) {
        // Empty values are left out; on reading, a missing attribute gives empty text again.
        if (!value.isEmpty()) xml.writeAttribute(name, value);
    };
    xml.writeStartElement("CORVANEMAP");
    writeAttribute("GUID", guid_.toString().toUpper());
    writeAttribute("SKU", Sku);
    for (const TCvnMapFrame& frame : frames_) {
        xml.writeEmptyElement(FrameElement);
        writeAttribute("FILE", frame.FileName);
        writeAttribute("TIME", frame.TimeText());
    }
    if (!IndexUrl.isEmpty()) xml.writeTextElement(IndexUrlElement, IndexUrl);
    if (!DownloadUrl.isEmpty()) xml.writeTextElement(DownloadUrlElement, DownloadUrl);
    xml.writeEndElement();
    return ToLatin1Xml(text);
}

void TCvnMapInfo::ReadXmlMetadata(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    QXmlStreamReader xml(bytes);
    const auto attribute = [&xml](const char* name) { return xml.attributes().value(name).toString(); };
    xml.readNextStartElement();
    if (const QString text = attribute("GUID"); !text.isEmpty()) {
        // A null identifier in the text leaves the record with the one it has.
        if (const QUuid guid = ParseGuid(text); !guid.isNull()) guid_ = guid;
    }
    Sku = attribute("SKU");
    while (xml.readNextStartElement()) {
        const QString name = xml.name().toString();
        if (name == FrameElement) {
            TCvnMapFrame frame;
            frame.FileName = attribute("FILE");
            frame.SetTimeText(attribute("TIME"));
            AddFrame(frame);
        }
        // Moves the reader to the end of the element, so that the loop finds the next sibling. It
        // must run for every child, known or not, and only after the attributes, which belong to
        // the start tag, have been read.
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (name == IndexUrlElement) IndexUrl = text;
        if (name == DownloadUrlElement) DownloadUrl = text;
    }
    // readNextStartElement returns false at the end of the parent and on an error alike, so
    // malformed XML shows only here, after fields have already been filled.
    if (xml.hasError()) throw EBadData(xml.errorString());
}

TCvnMapInfo ReadExportRecord(const QString& path) {
    // The file's last word is the offset of a zero, a length and the record.
    const TInputFile file(path);
    const auto wordAt = [&file](qint64 offset) { return ByteReader(file.ReadAt(offset, LengthSize)).U32(); };
    QByteArray bytes;
    try {
        const qint64 trailer = wordAt(file.Size() - LengthSize);
        // With a last word of 1000 the zero lies at 1000, the length at 1004 and the record at
        // 1008. Another value than zero leaves the bytes empty and ends in the same error as
        // offsets that lead nowhere.
        if (wordAt(trailer) == 0) bytes = file.ReadAt(trailer + 2 * LengthSize, wordAt(trailer + LengthSize));
    } catch (const EBadData&) {
        bytes.clear();
    }
    if (bytes.isEmpty()) throw EBadData(Translate("Ex01020", "Invalid Export File."));
    TCvnMapInfo record;
    record.ReadRecord(bytes);
    return record;
}
