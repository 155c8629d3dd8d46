/*
 * Reads a CSH file into a layer: the header, the attribute names, the feature body and an optional
 * label block, in that order. The file's kind and flags decide whether the body is a flat list, a
 * set of nodes or one packed stream. Each feature goes through `AddFeature`, which indexes it. A
 * single reader object serves the whole file, so that its count of unpacked bytes covers every
 * stream.
 */
#include "vector/shapes/shape.h"

#include "core/translate.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/stored_text.h"

namespace {

// Each kind of file has all that the one before has.
constexpr std::uint32_t KindWithOneStream = 257;
constexpr std::uint32_t KindWithOffsets = 259;
constexpr std::uint32_t KindWithNodes = 260;
constexpr std::uint32_t CurrentKind = 261;

constexpr std::uint32_t PlainBodyFlag = 1;
constexpr std::uint32_t PackedBodyFlag = 2;
constexpr std::uint32_t LabelBlockFlag = 16;

constexpr qsizetype LargestUnpacked = 256 << 20;
constexpr int PointSize = 8;

// The file has west, south, east, north, while the box takes north, west, south, east. Separate
// variables fix the order of the reads.
TLatLongBox ReadBounds(ByteReader& in) {
    const double west = in.F64(), south = in.F64(), east = in.F64(), north = in.F64();
    return {north, west, south, east};
}

class TShapeReader {
public:
    TShapeReader(TCvnShape& layer, double degreesPerUnit) : layer_(layer), degreesPerUnit_(degreesPerUnit) {}

    void ReadFeatures(ByteReader& in, std::uint32_t count, std::uint32_t kind, bool packed) {
        for (; count > 0; --count) ReadFeature(in, kind, packed);
    }

    /// The file's cells are passed over, since the layer indexes the features itself.
    void ReadNodes(ByteReader& in, std::uint32_t count) {
        constexpr int CellSize = 40;
        for (; count > 0; --count) {
            const std::size_t size = in.U32();
            // The copy reads inside the node while `in` moves on to the next one, whatever the
            // node holds.
            ByteReader node = in;
            const std::size_t start = in.Position();
            in.Skip(size);
            const std::uint32_t features = node.Skip(CellSize).U32();
            const bool packed = node.Bool();
            // The block's offset counts from the node's start, behind its size field.
            const std::size_t block = start + node.Skip(3).U32();
            if (features == 0 || block >= node.Size()) continue;
            node.Seek(block);
            // From here on offsets count within the unpacked bytes. `CurrentKind` below keeps
            // `ReadFeature` from unpacking each geometry a second time.
            if (packed) node = Unpack(node.View(node.U32()));
            ReadFeatures(node, features, CurrentKind, packed);
        }
    }

    /// All streams of a file share one limit.
    ByteReader Unpack(QByteArrayView packed, qsizetype* used = nullptr) {
        // Only the rest of the limit is granted: after 200 MiB, the next stream may give 56 MiB.
        const QByteArray bytes = InflatePrefix(packed, LargestUnpacked - unpacked_, used);
        unpacked_ += bytes.size();
        return ByteReader(bytes);
    }

private:
    void ReadFeature(ByteReader& in, std::uint32_t kind, bool packed) {
        TShapeFeature feature;
        feature.Type = static_cast<TShapeType>(in.U8());
        const std::uint32_t size = in.U32();
        if (feature.Type < TShapeType::Polygon || feature.Type > TShapeType::MultiPoint) {
            // The size lets a record of an unknown type be passed over, and reading goes on with
            // the next.
            in.Skip(size);
            return;
        }
        const std::uint32_t parts = in.Skip(4).U32();
        feature.Bounds = ReadBounds(in);
        feature.Values = SplitLines(in.Text32());
        if (kind < KindWithOffsets) {
            ReadGeometry(in, parts, feature);
        } else {
            const std::uint32_t offset = in.U32();
            const std::uint32_t length = in.U32();
            // Reading goes on behind the geometry, so one that lay further back could be read without end.
            if (offset < in.Position()) throw EBadData("A feature's geometry lies before its record");
            in.Seek(offset);
            // Only kind 259 packs each geometry by itself; in the later kinds it is a plain slice.
            ByteReader geometry = packed && kind == KindWithOffsets ? Unpack(in.View(length)) : in.Slice(length);
            ReadGeometry(geometry, parts, feature);
        }
        layer_.AddFeature(std::move(feature));
    }

    void ReadGeometry(ByteReader& in, std::uint32_t parts, TShapeFeature& feature) const {
        if (feature.Type == TShapeType::SinglePoint || feature.Type == TShapeType::MultiPoint) {
            const std::uint32_t count = in.U32();
            // Points have no part records, so the single part takes the feature's bounds. A single
            // point reads at most one point: a count of 5 is taken as 1, and 0 leaves the part
            // empty.
            feature.Parts = {
                {ReadPoints(in, feature.Type == TShapeType::SinglePoint ? count != 0 : count), feature.Bounds}};
            return;
        }
        for (; parts > 0; --parts) {
            const std::uint32_t count = in.U32();
            TShapePart part{.Bounds = ReadBounds(in)};
            part.Points = ReadPoints(in, count);
            feature.Parts.push_back(std::move(part));
        }
    }

    /// Each is the difference from the one before.
    QPolygonF ReadPoints(ByteReader& in, std::uint32_t count) const {
        QPolygonF points(in.CheckCount(count, PointSize));
        // The sums are kept as 64-bit integers and scaled only afterwards, so that they neither
        // overflow 32 bits nor gather rounding errors. At 0.001 degrees per unit, x differences of
        // 100 and -20 give 0.1 and 0.08.
        std::int64_t x = 0;
        std::int64_t y = 0;
        for (QPointF& point : points) {
            x += in.I32();
            y += in.I32();
            point = QPointF(x, y) * degreesPerUnit_;
        }
        return points;
    }

    TCvnShape& layer_;
    double degreesPerUnit_;
    qsizetype unpacked_ = 0;
};

void ReadLabelBlock(ByteReader& in, std::uint32_t kind, TCvnShape& layer) {
    layer.LayerTexts[0] = in.Text32();
    // Only the low byte counts: 0x0105 gives 5.
    layer.LayerIndex = in.U32() & 0xFF;
    layer.LayerValue = in.I32();
    layer.LabelsInFile = in.U32() == 1;
    layer.LabelField = in.Text32();
    if (kind > KindWithOneStream) layer.LayerTexts[1] = in.Text32();
    // Older kinds end here, and the last two fields keep their defaults.
    if (kind < CurrentKind) return;
    layer.LayerTexts[2] = in.Text32();
    layer.LayerFlag3 = in.U32() & 0xFF;
}

}  // namespace

TCvnShape TCvnShape::LoadFromStream(const QByteArray& bytes) {
    ByteReader in(bytes);
    const bool isShapeFile = in.Skip(4).Bytes(8) == "CVN_CSH_";
    const std::uint32_t kind = in.U32();
    const std::uint32_t flags = in.U32();
    const std::uint32_t count = in.U32();
    TCvnShape layer;
    layer.FileBounds = ReadBounds(in);
    const double degreesPerUnit = in.Skip(8).F64();
    // Written as a negation so that a NaN scale is refused too.
    if (!isShapeFile || !(std::abs(degreesPerUnit) <= 1))
        throw EShapeError(Translate("F0308500", "Invalid Shape file"));
    layer.AttributeNames = SplitLines(in.Text32());

    TShapeReader reader(layer, degreesPerUnit);
    if (flags & PlainBodyFlag) {
        kind < KindWithNodes ? reader.ReadFeatures(in, count, kind, false) : reader.ReadNodes(in, count);
    }
    if (flags & PackedBodyFlag && kind == KindWithOneStream) {
        qsizetype used = 0;
        // The whole body is one stream of unknown packed length; `used` tells how far to skip to
        // reach the label block.
        ByteReader body = reader.Unpack(QByteArrayView(bytes).sliced(in.Position()), &used);
        reader.ReadFeatures(body, count, kind, true);
        in.Skip(used);
    } else if (flags & PackedBodyFlag) {
        reader.ReadFeatures(in, count, kind, true);
    }
    // Must come last, as the block is read from where the body ended.
    if (flags & LabelBlockFlag) ReadLabelBlock(in, kind, layer);
    return layer;
}
