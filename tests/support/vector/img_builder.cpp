/*
 * Assembles an IMG map in memory from the inside out: labels and records first, then the subfiles
 * that hold them, then an image with a directory and each subfile padded to whole blocks. Labels
 * go into one shared buffer and records keep the offsets where their texts start, so every label
 * must be added before the LBL subfile is written. Sizes and offsets in the headers are taken from
 * buffers that are already finished. The XOR key comes last, when no byte will change any more.
 */
#include "support/vector/img_builder.h"

#include <algorithm>

#include "platform/byte_stream.h"

namespace {

constexpr int Block = 512;

QByteArray Padded(QByteArray bytes, int size) {
    bytes.resize(size, '\0');
    return bytes;
}

/// The 21 bytes that begin every subfile.
ByteWriter& CommonHeader(ByteWriter& out, int headerLength, const char* kind) {
    // Two bytes of length, ten of text and two single bytes make 14, so the fill brings the header
    // to 21.
    out.U16(headerLength).FixedText(QString("GARMIN ") + kind, 10).U8(1).U8(0);
    return out.Fill(21 - 14);
}

/// Bits lowest first into bytes.
class TBitWriter {
public:
    void Put(std::uint32_t value, int width) {
        for (int i = 0; i < width; ++i, ++count_) {
            // A new byte starts at every eighth bit, so unused high bits of the last one stay
            // zero. Put(1, 2) and then Put(2, 2) give 0x09.
            if (count_ % 8 == 0) bytes_.append('\0');
            if (value >> i & 1) bytes_[bytes_.size() - 1] = char(bytes_.back() | 1 << (count_ % 8));
        }
    }
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
    int count_ = 0;
};

}  // namespace

QByteArray TImgBuilder::Build() const {
    // Labels: offset 0 is the empty one.
    QByteArray labels(1, '\0');
    const auto addLabel = [&](const QString& text) {
        // The offset is taken before the text is appended, so it is where the text begins. Equal
        // texts are stored again, each with its own offset.
        const int offset = labels.size();
        labels.append(text.toLatin1()).append('\0');
        return offset;
    };
    const int lineLabel = addLabel(LineLabel);
    const int areaLabel = AreaLabel.isEmpty() ? 0 : addLabel(AreaLabel);
    std::vector<int> copyrightLabels;
    for (const QString& text : Copyrights) copyrightLabels.push_back(addLabel(text));

    // The points-of-interest section begins with an empty record, so that no record of a point lies at offset 0.
    ByteWriter poi;
    poi.U24(0);
    // An indexed point is 8 bytes long and its label is direct, whatever its flags.
    const auto pointRecords = [&](const std::vector<TPoint>& points, bool indexed) {
        ByteWriter records;
        for (const TPoint& point : points) {
            std::uint32_t field = addLabel(point.Label);
            // The first such point puts its label offset at 3, behind the empty record, and its
            // own field then holds that 3.
            if (!indexed && point.Flags & 0x400000) {
                const auto at = std::uint32_t(poi.Size());
                poi.U24(field);
                field = at;
            }
            records.U8(point.Type).U24(field | point.Flags).I16(point.East).I16(point.North);
            if (!indexed && point.Flags & 0x800000) records.U8(point.Subtype);
        }
        return records;
    };
    // These calls and the roads below still add labels, so they must stay ahead of the LBL
    // subfile, which states the size of the labels and puts the points of interest right behind
    // them.
    const ByteWriter points = pointRecords(Points, false);
    const ByteWriter indexedPoints = pointRecords(IndexedPoints, true);
    ByteWriter roads;
    for (const QString& road : Roads) roads.U24(addLabel(road)).Fill(4);

    ByteWriter lbl;
    CommonHeader(lbl, 0xC4, "LBL");
    lbl.U32(0xC4).U32(labels.size()).U8(0).U8(9);
    lbl.Fill(0x57 - lbl.Size()).U32(0xC4 + labels.size());
    lbl.Fill(0x5F - lbl.Size()).U8(LblByte5F);
    lbl.Fill(0xAA - lbl.Size()).U16(1252);
    lbl.Fill(0xC4 - lbl.Size()).Bytes(labels).Bytes(poi.Data());
    ByteWriter net;
    CommonHeader(net, 0x43, "NET");
    net.U32(0x43).U32(roads.Size()).U8(NetByte1D);
    net.Fill(0x43 - net.Size()).Bytes(roads.Data());

    // The line: first vertex at the centre, then one unit east at a time, two bits a coordinate, signs fixed.
    TBitWriter bits;
    bits.Put(1, 1);
    bits.Put(0, 1);
    bits.Put(1, 1);
    bits.Put(0, 1);
    // Grows from 2, the least that the stored `width - 2` can express, until the step fits: 1
    // keeps 2 bits, 150 takes 8.
    int width = 2;
    while (StepUnits >> width) ++width;
    for (int i = 0; i < Steps; ++i) {
        bits.Put(StepUnits, width);
        bits.Put(0, 2);
    }
    ByteWriter line;
    // Bit 7 of the type announces a two-byte length. The default 229 steps of 4 bits, with the 4
    // leading bits, make 115 bytes; 510 such steps make 256 and need it.
    const bool longStream = bits.Bytes().size() > 255;
    // Bit 23 makes the field an offset into the road records. These are 7 bytes long, so two roads
    // give 0x800007, the second record.
    const std::uint32_t lineField = Roads.isEmpty() ? lineLabel : 0x800000 | 7 * (Roads.size() - 1);
    line.U8(LineType | (longStream ? 0x80 : 0)).U24(lineField).U16(0).U16(0);
    if (longStream) {
        line.U16(bits.Bytes().size());
    } else {
        line.U8(bits.Bytes().size());
    }
    line.U8(width - 2).Bytes(bits.Bytes());
    // The area: east, north and west again from the first vertex, nine signed bits a coordinate.
    ByteWriter area;
    if (!AreaLabel.isEmpty()) {
        TBitWriter square;
        square.Put(0, 1);
        square.Put(0, 1);
        for (const auto& [dx, dy] : {std::pair(AreaSide, 0), std::pair(0, AreaSide), std::pair(-AreaSide, 0)}) {
            // The mask keeps the low nine bits of the two's complement, so -200 is stored as 312.
            // A side of 256 would no longer fit beside its sign.
            square.Put(std::uint32_t(dx) & 0x1FF, 9);
            square.Put(std::uint32_t(dy) & 0x1FF, 9);
        }
        area.U8(AreaType).U24(areaLabel).U16(0).U16(0).U8(square.Bytes().size()).U8(0x66).Bytes(square.Bytes());
    }
    // Each kind present after the first has a pointer to its section.
    std::vector<std::pair<int, QByteArray>> present;
    for (const auto& [kind, bytes] : {std::pair(0x10, points.Data()), std::pair(0x20, indexedPoints.Data()),
                                      std::pair(0x40, line.Data()), std::pair(0x80, area.Data())}) {
        if (!bytes.isEmpty()) present.emplace_back(kind, bytes);
    }
    int kinds = 0;
    ByteWriter sections;
    // Offsets count from the first pointer, so the sections start behind all pointers. A line of
    // 125 bytes and an area need one pointer, which holds 2 + 125 = 127. The line is always
    // present, so the count is at least one.
    std::size_t start = 2 * (present.size() - 1);
    for (std::size_t k = 0; k < present.size(); ++k) {
        kinds |= present[k].first;
        if (k > 0) sections.U16(start);
        start += present[k].second.size();
    }
    for (const auto& [kind, bytes] : present) sections.Bytes(bytes);
    ByteWriter rgn;
    CommonHeader(rgn, 0x1D, "RGN");
    rgn.U32(0x1D).U32(sections.Size()).Bytes(sections.Data());

    ByteWriter copyrights;
    // Below 3 the records still take 3 bytes while the header states the smaller size, which gives
    // a reader a size that cannot hold a label offset.
    for (const int offset : copyrightLabels) copyrights.U24(offset).Fill(std::max(CopyrightRecordSize - 3, 0));
    ByteWriter tre;
    CommonHeader(tre, 0x74, "TRE");
    const int north = Latitude + 1000, south = Latitude - 1000, east = Longitude + 1000, west = Longitude - 1000;
    // The level record takes 4 bytes and the subdivision 14, so these offsets must change together
    // with the writes below.
    const int levels = 0x74, subdivisions = levels + 4, copyright = subdivisions + 14;
    tre.U24(north).U24(east).U24(south).U24(west);
    tre.U32(levels).U32(4).U32(subdivisions).U32(14);
    tre.U32(copyright).U32(copyrights.Size()).U16(CopyrightRecordSize);
    tre.Fill(levels - tre.Size());
    tre.U8(0).U8(24).U16(1);
    tre.U24(0).U8(kinds).U24(Longitude).U24(Latitude).U16(0x8000 | 1000).U16(1000);
    tre.Bytes(copyrights.Data());

    std::vector<std::pair<QString, QByteArray>> subfiles{{"TRE", tre.Data()}, {"LBL", lbl.Data()}, {"RGN", rgn.Data()}};
    if (!Roads.isEmpty()) subfiles.emplace_back("NET", net.Data());
    for (const QString& kind : ExtraKinds) subfiles.emplace_back(kind, QByteArray(ExtraPartSize, char(0x5A)));
    // The other parts keep their order, and an empty kind matches no part, so nothing moves.
    std::ranges::stable_partition(subfiles, [&](const auto& part) { return part.first != LastKind; });
    ByteWriter image;
    image.Fill(0x40).U8(2).Fill(0x49 - 0x41).FixedText("TEST MAP", 20).Fill(0x61 - 0x5D).U8(9).U8(0);
    image.Fill(2 * Block - image.Size());
    // Two blocks before the directory, its header block, then an entry block each subfile.
    const int directoryBlocks = 3 + int(subfiles.size());
    const int directoryEnd = directoryBlocks * Block;
    ByteWriter header;
    header.U8(1).FixedText("", 8).FixedText("", 3).U32(directoryEnd).Fill(16);
    for (int block = 0; block < directoryBlocks; ++block) header.U16(block);
    image.Bytes(Padded(header.Data(), 0x20 + 2 * directoryBlocks)
                    .append(QByteArray(Block - 0x20 - 2 * directoryBlocks, char(0xFF))));
    int block = directoryBlocks;
    for (const auto& [kind, bytes] : subfiles) {
        ByteWriter entry;
        entry.U8(1).FixedText("00000001", 8).FixedText(kind, 3).U32(bytes.size()).Fill(16);
        // The numbers follow the 32 bytes above, so one block has room for 240 of them. A part of
        // 700 bytes lists two.
        for (int used = 0; used * Block < bytes.size(); ++used) entry.U16(block + used);
        QByteArray record = entry.Data();
        record.append(QByteArray(Block - record.size(), char(0xFF)));
        image.Bytes(record);
        // Rounds up just as the padding of the parts below does; if the two differed, later
        // entries would name the wrong blocks.
        block += (bytes.size() + Block - 1) / Block;
    }
    image.Fill(directoryEnd - image.Size());
    for (const auto& [kind, bytes] : subfiles) {
        image.Bytes(bytes).Fill((Block - bytes.size() % Block) % Block);
    }
    QByteArray result = image.Data();
    if (XorKey != 0) {
        // The first byte holds the key itself, so a reader can find it there before it decodes the
        // rest.
        result[0] = XorKey;
        for (qsizetype i = 1; i < result.size(); ++i) result[i] = char(result[i] ^ XorKey);
    }
    return result;
}
