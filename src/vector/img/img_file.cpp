/*
 * Decodes a Garmin IMG map held whole in memory and fills a `TGarminImgFile` with its levels,
 * subdivisions and objects. One reader does the work in a fixed order: the directory locates the
 * parts, TRE gives levels and subdivisions, LBL and NET give the labels, and RGN comes last
 * because its objects need all of these. Opening a map for its description stops after the labels.
 * Offsets come from the file unchecked, so reads past the end of the image give zeros, and counts
 * and sections are cut to what the image can hold. After loading, the objects are sorted by the
 * styles in use, which is repeated when the styles change.
 */
#include "vector/img/img_file.h"

#include <QFile>

#include "core/translate.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "vector/img/img_drawing.h"
#include "vector/img/img_labels.h"
#include "vector/img/img_query.h"
#include "vector/img/img_styles.h"

namespace {

// Both a directory entry and the unit in which the header gives the directory's place, so byte
// 0x40 holding 2 puts the directory at 1024.
constexpr std::size_t EntrySize = 512;
// Upper limits on what a file's counts can make the reader allocate.
constexpr int MaxSubdivisions = 1'000'000;
constexpr int MaxObjectsPerSection = 1'000'000;
constexpr std::uint32_t NoBlock = 0xFFFF;
constexpr std::int64_t WorldUnits = std::int64_t(1) << 24;
/// The kinds of part that drawing and querying read.
const QStringList UsedKinds = {"TRE", "LBL", "RGN", "NET"};

/// Reads of the decoded image: whatever lies past its end reads as zero.
class TImage {
public:
    // Keeps a reference and no copy, so the bytes must outlive the image and every reader built on
    // it.
    explicit TImage(const QByteArray& bytes) : bytes_(bytes) {}

    std::size_t Size() const { return bytes_.size(); }
    std::uint8_t U8(std::size_t at) const { return at < Size() ? std::uint8_t(bytes_[qsizetype(at)]) : 0; }
    std::uint32_t U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
    std::uint32_t U24(std::size_t at) const { return U16(at) | U8(at + 2) << 16; }
    std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
    // Shifts the 24 bits to the top of the word and back, which copies bit 23 into the upper byte:
    // 0xFFFFFE becomes -2.
    std::int32_t I24(std::size_t at) const { return std::int32_t(U24(at) << 8) >> 8; }
    QByteArray Bytes(std::size_t at, std::size_t count) const {
        if (at >= Size()) return {};
        // The count is compared with what is left rather than added to `at`, so a huge count from
        // a damaged file cannot overflow.
        return bytes_.mid(qsizetype(at), qsizetype(std::min(count, Size() - at)));
    }
    /// Characters up to the first zero, at most `size`.
    QString Text(std::size_t at, std::size_t size) const {
        QByteArray text = Bytes(at, size);
        if (const qsizetype end = text.indexOf('\0'); end >= 0) text.truncate(end);
        return QString::fromLatin1(text);
    }

private:
    const QByteArray& bytes_;
};

// Strips spaces and control characters, everything up to code 32, from both ends; those inside the
// text stay.
QString TrimControls(QString text) {
    const auto isBlank = [](QChar c) { return c.unicode() <= 32; };
    while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
    while (!text.isEmpty() && isBlank(text.front())) text.remove(0, 1);
    return text;
}

}  // namespace

std::uint32_t ImgUInt24(const char* bytes) {
    return std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8 | std::uint8_t(bytes[2]) << 16;
}

// Extends the sign of a 24-bit value before scaling: 0xFFFFFF is -1 unit, and 0x800000 is
// -8388608, half of the 2^24 units round the world.
double ImgCoordToDegrees(std::uint32_t value) {
    return (std::int32_t(value << 8) >> 8) * ImgDegreesPerUnit;
}

// Only the low 16 bits count, taken as signed. With a shift of 4, 0xFFFE is -2 and gives -32 map
// units; the 64-bit result leaves room for any shift up to 23.
std::int64_t ImgDeltaToUnits(int shift, std::uint32_t value) {
    const std::int64_t delta = std::int16_t(value & 0xFFFF);
    return delta * (std::int64_t(1) << shift);
}

// Boxes that only share an edge or a corner count as overlapping, because the comparisons that
// part them are strict.
bool ImgBoxesOverlap(const TLatLongBox& first, const TLatLongBox& second) {
    return !(first.South > second.North || first.North < second.South || first.West > second.East ||
             first.East < second.West);
}

// With `LevelMaxScale` this gives the range of scales a level serves. 22 bits give 25000 to 100000
// and 21 bits 50000 to 200000, so neighbouring levels overlap by half. From 23 bits on the range
// begins at 0, so that the finest levels serve every closer view.
double LevelMinScale(int bitsPerCoord) {
    return bitsPerCoord >= 23 ? 0 : 6250 * std::ldexp(1.0, 24 - bitsPerCoord);
}

double LevelMaxScale(int bitsPerCoord) {
    return 6250 * std::ldexp(1.0, 26 - bitsPerCoord);
}

/// A position in map units.
struct TUnits {
    // 64 bits wide, so that a sum can go out of range first and be clamped afterwards.
    std::int64_t Longitude = 0;
    std::int64_t Latitude = 0;
};

/// The decoding of one image's subfiles into a `TGarminImgFile`.
class TImgReader {
public:
    // Both the file and the bytes are held by reference and must outlive the reader.
    TImgReader(TGarminImgFile& file, const QByteArray& bytes) : file_(file), image_(bytes) {}

    void ReadDirectory();
    /// The first subfile whose data the directory places beyond the end of the image, as in a file cut short.
    const TGarminSubFile* CutSubFile() const;
    /// The first subfile whose data the directory places among its own entries, where no data can be.
    const TGarminSubFile* SubFileInDirectory() const;
    // Gives null when the part is absent. The pointer leads into `subFiles_`, so it holds only
    // until that list changes.
    const TGarminSubFile* Find(const char* kind) const {
        const auto found = std::ranges::find(file_.subFiles_, QString(kind), &TGarminSubFile::Kind);
        return found == file_.subFiles_.end() ? nullptr : &*found;
    }
    /// Bounds, levels and copyright offsets; the subdivisions too unless `summaryOnly`.
    void ReadTre(bool summaryOnly);
    void ReadLbl();
    void ReadNet();
    void ReadRgn();
    QStringList CopyrightLabels() const;

private:
    void ReadSubdivisions(std::size_t at);
    void LocateSections(std::size_t dataStart, std::size_t dataSize);
    /// A point is 9 bytes long with a subtype when bit 23 of its label field is set, and bit 22 takes its label
    /// through the points of interest. An indexed point is always 8 bytes, of subtype 0, with its label direct.
    void ReadPoints(TGarminImgFileGroupDef& group, const TGarminSection& section, bool indexed);
    void ReadPolys(TGarminImgFileGroupDef& group, const TGarminSection& section, bool areas);
    QString PointLabel(std::uint32_t field) const;
    QString LineLabel(std::uint32_t field) const;
    void DecodeBitstream(TCvnGarminPolyline& object, int shift, std::size_t at, std::size_t length, std::uint8_t info,
                         bool extraBit, TUnits units);

    TGarminImgFile& file_;
    TImage image_;
    std::vector<std::uint32_t> copyrightOffsets_;
    TGarminLabelTable labels_;
    bool hasLabels_ = false;
    /// Where the entries end, as the first one says; 0 when it says nothing of use.
    std::size_t directoryEnd_ = 0;
    std::size_t rgnDataStart_ = 0;
    // Offset in the image of the records of points of interest; 0 means there are none, and
    // `PointLabel` then gives an empty text.
    std::size_t poiStart_ = 0;
    QByteArray roads_;
    bool hasNet_ = false;
    /// A sound map holds no more objects than its image has bytes for; sections that overlap, as in a damaged file,
    /// would otherwise be decoded again and again.
    std::size_t objectsLeft_ = 0;
    /// Likewise: a vertex takes at least four bits.
    std::size_t verticesLeft_ = 0;
};

void TImgReader::ReadDirectory() {
    // Must run before the other readers, since they find their parts through the list that it
    // fills.
    const std::size_t directory = std::size_t(image_.U8(0x40)) * EntrySize;
    // The two header bytes are exponents that add up: 9 and 2 give blocks of 1 << 11 = 2048 bytes.
    // The remainder keeps a damaged sum within the width of the shift.
    file_.BlockSize = 1 << ((image_.U8(0x61) + image_.U8(0x62)) % 32);
    // The first entry stands for the header and the directory together, so its size says where the entries end.
    std::size_t end = image_.U32(directory + 0x0C);
    // An end that cannot be right makes the whole image the range to scan. `directoryEnd_` then
    // stays 0, so `SubFileInDirectory` finds nothing to refuse.
    if (end <= directory || end > image_.Size()) {
        end = image_.Size();
    } else {
        directoryEnd_ = end;
    }
    // An index rather than a pointer, because adding a subfile can move the list's elements.
    std::optional<std::size_t> current;
    for (std::size_t at = directory + EntrySize; at + EntrySize <= end; at += EntrySize) {
        std::vector<std::uint16_t> blocks;
        // 240 numbers of 2 bytes behind the 32 bytes of the entry's head fill its 512 bytes
        // exactly. A list that uses fewer ends at the first `NoBlock`.
        for (std::size_t b = 0; b < 240; ++b) {
            const std::uint32_t block = image_.U16(at + 0x20 + 2 * b);
            if (block == NoBlock) break;
            blocks.push_back(std::uint16_t(block));
        }
        const std::uint32_t size = image_.U32(at + 0x0C);
        // An entry of size 0 continues the one before it and only adds blocks. When that one was
        // left out, `current` is empty and its continuations are dropped with it, instead of being
        // added to an earlier subfile.
        if (size == 0) {
            if (current)
                file_.subFiles_[*current].Blocks.insert(file_.subFiles_[*current].Blocks.end(), blocks.begin(),
                                                        blocks.end());
            continue;
        }
        TGarminSubFile sub{image_.Text(at + 1, 8), image_.Text(at + 9, 3), size, blocks, 0};
        // The readers add their offsets to `Start`, so a part is taken as one unbroken run from
        // its first block.
        sub.Start = blocks.empty() ? image_.Size() : std::size_t(blocks.front()) * file_.BlockSize;
        // Parts of other kinds (styles, indexes, sort orders) are never read, so their state cannot refuse the map.
        if (!UsedKinds.contains(sub.Kind) || Find(sub.Kind.toLatin1().constData()) || blocks.empty()) {
            current.reset();
            continue;
        }
        file_.subFiles_.push_back(sub);
        current = file_.subFiles_.size() - 1;
    }
}

const TGarminSubFile* TImgReader::CutSubFile() const {
    const std::size_t blockSize = std::size_t(1) << ((image_.U8(0x61) + image_.U8(0x62)) % 32);
    for (const TGarminSubFile& sub : file_.subFiles_) {
        // The smaller of the stated size and the room in the blocks is what must be present. A
        // part of 5000 bytes in 3 blocks of 2048, beginning at block 10, needs 20480 + 5000 =
        // 25480 bytes of image.
        const std::size_t held = std::min<std::size_t>(sub.Size, sub.Blocks.size() * blockSize);
        if (std::size_t(sub.Blocks.front()) * blockSize + held > image_.Size()) return &sub;
    }
    return nullptr;
}

const TGarminSubFile* TImgReader::SubFileInDirectory() const {
    const auto found =
        std::ranges::find_if(file_.subFiles_, [&](const auto& sub) { return sub.Start < directoryEnd_; });
    return found == file_.subFiles_.end() ? nullptr : &*found;
}

// Without a TRE part nothing is set and `hasTre_` stays false, which the callers test for
// themselves.
void TImgReader::ReadTre(bool summaryOnly) {
    const TGarminSubFile* tre = Find("TRE");
    if (!tre) return;
    const std::size_t s = tre->Start;
    file_.hasTre_ = true;
    // Four signed values of 3 bytes each; the box takes them in another order than the header
    // stores them.
    file_.MapBounds = {ImgCoordToDegrees(image_.U24(s + 0x15)), ImgCoordToDegrees(image_.U24(s + 0x1E)),
                       ImgCoordToDegrees(image_.U24(s + 0x1B)), ImgCoordToDegrees(image_.U24(s + 0x18))};
    const std::size_t levelsAt = s + image_.U32(s + 0x21);
    // Each level takes 4 bytes; the limit of 255 bounds the list whatever size the header states.
    const int levelCount = std::min<std::uint32_t>(image_.U32(s + 0x25) / 4, 255);
    for (int i = 0; i < levelCount; ++i) {
        const std::size_t at = levelsAt + 4 * i;
        // One byte holds a flag in its top bit and the zoom in its low four: 0x83 is the flag with
        // zoom 3. The bits per coordinate are clamped to 1 to 24, so that the shift derived from
        // them stays within 0 to 23.
        const std::uint8_t flags = image_.U8(at);
        file_.levels_.push_back(
            {(flags & 0x80) != 0, int(image_.U16(at + 2)), flags & 0x0F, std::clamp<int>(image_.U8(at + 1), 1, 24)});
    }
    // A record of fewer than 3 bytes holds no offset.
    const std::uint32_t recordSize = image_.U16(s + 0x39);
    const std::uint32_t copyrightSize = image_.U32(s + 0x35);
    if (recordSize >= 3) {
        // The count is bounded because both sizes come from the file and could otherwise ask for
        // an endless list.
        const std::size_t count = std::min<std::size_t>(copyrightSize / recordSize, 1000);
        for (std::size_t i = 0; i < count; ++i) {
            copyrightOffsets_.push_back(image_.U24(s + image_.U32(s + 0x31) + i * recordSize));
        }
    }
    if (!summaryOnly) ReadSubdivisions(s + image_.U32(s + 0x29));
}

void TImgReader::ReadSubdivisions(std::size_t at) {
    // Records stand level after level without a mark between them, so the levels' counts alone
    // tell where one level ends. `ReadTre` must therefore have filled the levels first.
    auto& levels = file_.levels_;
    std::int64_t total = 0;
    for (const TGarminImgLevel& level : levels) total += level.SubdivisionCount;
    const int last = levels.empty() ? 0 : levels.back().SubdivisionCount;
    // Each record takes at least 14 bytes of the image.
    total = std::min<std::int64_t>({total, MaxSubdivisions, std::int64_t(image_.Size() / 14)});
    auto& groups = file_.subdivisions_;
    groups.resize(total);
    std::size_t level = 0;
    int leftInLevel = levels.empty() ? 0 : levels.front().SubdivisionCount;
    for (std::int64_t i = 0; i < total; ++i) {
        while (leftInLevel == 0 && level + 1 < levels.size()) leftInLevel = levels[++level].SubdivisionCount;
        --leftInLevel;
        TGarminImgFileGroupDef& group = groups[i];
        group.RgnOffset = image_.U24(at);
        group.ObjectKinds = image_.U8(at + 3);
        group.CentreLongitude = image_.I24(at + 4);
        group.CentreLatitude = image_.I24(at + 7);
        // The top bit of this field is not part of the width.
        group.HalfWidth = image_.U16(at + 10) & 0x7FFF;
        group.HalfHeight = image_.U16(at + 12);
        group.LevelIndex = int(level);
        group.ZoomLevel = levels.empty() ? 0 : levels[level].ZoomLevel;
        // The coarser the level, the larger its step: 22 bits give a shift of 2, so a delta of 1
        // is 4 map units.
        group.Shift = levels.empty() ? 0 : 24 - levels[level].BitsPerCoord;
        // Records of the last level are 2 bytes shorter. With counts of 1, 4 and 20, the first 5
        // records take 16 bytes each and the other 20 take 14, 360 bytes in all.
        at += i < total - last ? 16 : 14;
    }
    // Narrows the range from the starting values that `Clear` sets, 0 for the maximum and 6 for
    // the minimum.
    for (const TGarminImgLevel& l : levels) {
        file_.MaxZoom = std::max(file_.MaxZoom, l.ZoomLevel);
        file_.MinZoom = std::min(file_.MinZoom, l.ZoomLevel);
    }
}

void TImgReader::ReadLbl() {
    const TGarminSubFile* lbl = Find("LBL");
    if (!lbl) return;
    const std::size_t s = lbl->Start;
    const std::uint32_t coding = image_.U8(s + 0x1E);
    QByteArray data = image_.Bytes(s + image_.U32(s + 0x15), image_.U32(s + 0x19));
    // Fills the data up to a multiple of three bytes: 10 bytes get 2 more, and 12 get none thanks
    // to the outer remainder.
    if (coding == 6) data.append((3 - data.size() % 3) % 3, char(0xFF));
    labels_ = TGarminLabelTable(data, int(coding), int(image_.U16(s + 0xAA)), image_.U8(s + 0x1D));
    hasLabels_ = true;
    // Records of points of interest are reached by byte offsets; a header too short to hold the section's offset
    // has none.
    const std::uint32_t headerLength = image_.U16(s);
    // The 4-byte offset at 0x57 exists only if the header reaches 0x5B; in a shorter one these
    // bytes belong to something else.
    if (headerLength >= 0x57 + 4) poiStart_ = s + image_.U32(s + 0x57);
}

void TImgReader::ReadNet() {
    const TGarminSubFile* net = Find("NET");
    if (!net) return;
    const std::size_t s = net->Start;
    // A line reaches its road record by a byte offset into this section.
    roads_ = image_.Bytes(s + image_.U32(s + 0x15), image_.U32(s + 0x19));
    hasNet_ = true;
}

// Needs both `ReadTre` and `ReadLbl` to have run; without labels the list is empty. Only the low
// 22 bits of an offset count.
QStringList TImgReader::CopyrightLabels() const {
    QStringList texts;
    if (!hasLabels_) return texts;
    for (const std::uint32_t offset : copyrightOffsets_) texts << labels_.GetLabel(offset & 0x3FFFFF);
    return texts;
}

// Bit 22 chooses the way. When clear, the low 22 bits are the label's offset; when set, they lead
// to a record of a point of interest, whose first 3 bytes hold that offset.
QString TImgReader::PointLabel(std::uint32_t field) const {
    if (!(field & 0x400000)) return labels_.GetLabel(field & 0x3FFFFF);
    const std::size_t at = poiStart_ + (field & 0x3FFFFF);
    return poiStart_ ? labels_.GetLabel(image_.U24(at) & 0x3FFFFF) : QString();
}

// For lines it is bit 23 that sends the label through another part: the low 22 bits are then the
// place of a road record in NET. Without NET, or with fewer than 7 bytes left at that place, the
// label is empty.
QString TImgReader::LineLabel(std::uint32_t field) const {
    if (!(field & 0x800000)) return labels_.GetLabel(field & 0x3FFFFF);
    if (!hasNet_) return {};
    const std::size_t at = field & 0x3FFFFF;
    if (at + 7 > std::size_t(roads_.size())) return {};
    return labels_.GetLabel(ImgUInt24(roads_.constData() + at) & 0x3FFFFF);
}

void TImgReader::ReadRgn() {
    const TGarminSubFile* rgn = Find("RGN");
    // Subdivisions come from TRE and every label from LBL, so without either no object is read.
    // NET may be missing; only the lines that refer to it lose their labels.
    if (!rgn || !file_.hasTre_ || !hasLabels_) return;
    const std::size_t dataStart = rgn->Start + image_.U32(rgn->Start + 0x15);
    // The size is cut to what the image holds past the start. The inner minimum keeps the unsigned
    // subtraction from wrapping when the start itself lies beyond the end.
    const std::size_t dataSize =
        std::min<std::size_t>(image_.U32(rgn->Start + 0x19), image_.Size() - std::min(dataStart, image_.Size()));
    rgnDataStart_ = dataStart;
    // The smallest object, a point, takes 8 bytes; two vertices of four bits fit in a byte. Both
    // allowances are shared by all subdivisions.
    objectsLeft_ = image_.Size() / 8 + 1;
    verticesLeft_ = image_.Size() * 2 + 1;
    LocateSections(dataStart, dataSize);
    for (TGarminImgFileGroupDef& group : file_.subdivisions_) {
        ReadPoints(group, group.Points, false);
        ReadPoints(group, group.IndexedPoints, true);
        ReadPolys(group, group.Polylines, false);
        ReadPolys(group, group.Polygons, true);
    }
}

/// Sections are kept relative to the data section's start.
void TImgReader::LocateSections(std::size_t dataStart, std::size_t dataSize) {
    // The subdivisions must still stand in file order here, since each one ends where its
    // neighbour begins; `PrepareForDrawing` sorts them only afterwards.
    auto& groups = file_.subdivisions_;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        TGarminImgFileGroupDef& group = groups[i];
        if (group.ObjectKinds == 0) continue;
        const std::size_t end =
            std::min<std::size_t>(i + 1 < groups.size() ? groups[i + 1].RgnOffset : dataSize, dataSize);
        TGarminSection* sections[] = {&group.Points, &group.IndexedPoints, &group.Polylines, &group.Polygons};
        // The order of these bits is the order of the sections in the data and must match the
        // array above.
        const std::uint8_t bits[] = {0x10, 0x20, 0x40, 0x80};
        const int present = std::popcount(unsigned(group.ObjectKinds & 0xF0));
        std::size_t pointer = dataStart + group.RgnOffset;
        std::vector<std::pair<TGarminSection*, std::size_t>> starts;
        for (int k = 0; k < 4; ++k) {
            if (!(group.ObjectKinds & bits[k])) continue;
            // A subdivision with n kinds opens with n - 1 pointers of 2 bytes, as the first
            // section simply follows them. Say kinds 0x50 at offset 1000: the points start at
            // 1002, and if the pointer at 1000 reads 300, the polylines start at 1300 and the
            // points take 298 bytes.
            std::size_t start = group.RgnOffset + 2 * (present - 1);
            if (!starts.empty()) {
                start = group.RgnOffset + image_.U16(pointer);
                pointer += 2;
            }
            starts.emplace_back(sections[k], start);
        }
        for (std::size_t k = 0; k < starts.size(); ++k) {
            const std::size_t start = starts[k].second;
            const std::size_t stop = k + 1 < starts.size() ? starts[k + 1].second : end;
            // Pointers out of order would make the unsigned length wrap to a huge one, so such a
            // section is passed over; the others are still read.
            if (stop < start || start > dataSize) continue;
            *starts[k].first = {int(start), int(stop - start)};
        }
    }
}

void TImgReader::ReadPoints(TGarminImgFileGroupDef& group, const TGarminSection& section, bool indexed) {
    if (section.Size <= 0) return;
    std::size_t at = rgnDataStart_ + section.Offset;
    // A section that claims more than the image holds ends with the image.
    const std::size_t end = std::min<std::size_t>(at + section.Size, image_.Size());
    // Every point has at least 8 bytes, so a shorter rest is not read as one.
    while (at + 8 <= end && objectsLeft_ > 0) {
        --objectsLeft_;
        const std::uint32_t field = image_.U24(at + 1);
        const bool hasSubtype = !indexed && (field & 0x800000);
        const int subtype = hasSubtype ? image_.U8(at + 8) : 0;
        const std::int64_t lon = group.CentreLongitude + ImgDeltaToUnits(group.Shift, image_.U16(at + 4));
        const std::int64_t lat = group.CentreLatitude + ImgDeltaToUnits(group.Shift, image_.U16(at + 6));
        const QString label = indexed ? labels_.GetLabel(field & 0x3FFFFF) : PointLabel(field);
        // The code joins type and subtype in one number: type 0x2A with subtype 5 is 0x2A05.
        // Styles are looked up by it.
        group.PointList.push_back({image_.U8(at) * 256 + subtype, label,
                                   QPointF(double(lon) * ImgDegreesPerUnit, double(lat) * ImgDegreesPerUnit)});
        ++file_.PointCount;
        ++file_.VertexCount;
        at += hasSubtype ? 9 : 8;
        if (group.PointList.size() > MaxObjectsPerSection) break;
    }
}

// The top bit of an object's first byte widens its length field from one byte to two, which moves
// the info byte and the bit stream one byte further: the stream begins at byte 10 or 11.
void TImgReader::ReadPolys(TGarminImgFileGroupDef& group, const TGarminSection& section, bool areas) {
    if (section.Size <= 0) return;
    std::size_t at = rgnDataStart_ + section.Offset;
    // A section that claims more than the image holds ends with the image.
    const std::size_t end = std::min<std::size_t>(at + section.Size, image_.Size());
    auto& list = areas ? group.PolygonList : group.PolylineList;
    while (at + 10 <= end && list.size() < MaxObjectsPerSection && objectsLeft_ > 0) {
        --objectsLeft_;
        const std::uint8_t head = image_.U8(at);
        const std::uint32_t field = image_.U24(at + 1);
        const bool longLength = head & 0x80;
        const std::size_t length = longLength ? image_.U16(at + 8) : image_.U8(at + 8);
        const std::uint8_t info = image_.U8(at + (longLength ? 10 : 9));
        const std::size_t streamAt = at + (longLength ? 11 : 10);
        TCvnGarminPolyline object;
        // Lines use one bit fewer for their type than areas. A first byte of 0xC5 is type 0x05 for
        // a line and 0x45 for an area, with a two-byte length in both cases.
        object.Code = (areas ? head & 0x7F : head & 0x3F) * 256;
        object.Label = areas ? labels_.GetLabel(field & 0x3FFFFF) : LineLabel(field);
        // The place in the file, which `PrepareForDrawing` uses to order objects of equal
        // priority.
        object.Position = int(list.size());
        const TUnits first{group.CentreLongitude + ImgDeltaToUnits(group.Shift, image_.U16(at + 4)),
                           group.CentreLatitude + ImgDeltaToUnits(group.Shift, image_.U16(at + 6))};
        const QPointF degrees(double(first.Longitude) * ImgDegreesPerUnit, double(first.Latitude) * ImgDegreesPerUnit);
        object.Vertices.push_back(degrees);
        // Starts as a box around the first point alone; the decoder widens it with each further
        // vertex.
        object.Box = {degrees.y(), degrees.x(), degrees.y(), degrees.x()};
        ++file_.VertexCount;
        // The stream is cut at the section's end. The inner minimum gives a length of 0 when the
        // stream would start beyond it.
        DecodeBitstream(object, group.Shift, streamAt, std::min(length, end - std::min(end, streamAt)), info,
                        !areas && (field & 0x400000), first);
        // Only after decoding, when the object's box covers all its vertices.
        file_.ExtendObjectBounds(object.Box);
        ++(areas ? file_.PolygonCount : file_.PolylineCount);
        list.push_back(std::move(object));
        // Moves on by the stated length, whatever the decoder used of it, so that padding or a
        // stream left early does not displace the next object.
        at = streamAt + length;
    }
}

namespace {

/// The bits of a line's stream, lowest bit of each byte first. Reads beyond the end give zeros.
class TBitStream {
public:
    TBitStream(QByteArray bytes) : bytes_(std::move(bytes)) {}

    std::size_t Left() const {
        // Skipping and reading may carry the position past the end; the minimum keeps the result
        // at 0 instead of wrapping.
        return std::size_t(bytes_.size()) * 8 - std::min<std::size_t>(position_, bytes_.size() * 8);
    }
    // The first bit read becomes the lowest of the value. From the byte 0x0D, reading 3 bits gives
    // 5 and reading 3 more gives 1.
    std::uint32_t Read(int width) {
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i, ++position_) {
            const std::size_t byte = position_ / 8;
            if (byte < std::size_t(bytes_.size()) && (std::uint8_t(bytes_[qsizetype(byte)]) >> (position_ % 8) & 1)) {
                value |= 1u << i;
            }
        }
        return value;
    }
    void Skip(int width) { position_ += width; }

private:
    QByteArray bytes_;
    std::size_t position_ = 0;
};

// How the deltas of one axis are stored through a whole stream. When all have one sign, it is kept
// here and the deltas carry only magnitudes.
struct TCoordinateCoding {
    int Width = 0;
    /// 0 signed, +1 all positive, -1 all negative.
    int Sign = 0;
};

// A first bit of 1 says that all deltas share a sign, and a second bit then tells which. A first
// bit of 0 means each delta has its own sign, for which the width starts at 1. Longitude's bits
// come before latitude's, so the calls must keep that order.
TCoordinateCoding ReadSign(TBitStream& bits) {
    if (bits.Read(1)) return {0, bits.Read(1) ? -1 : 1};
    return {1, 0};
}

// Up to 9 the nibble is the width itself, and beyond that it grows in steps of two: 10 gives 11
// and 15 gives 21.
int BaseWidth(int nibble) {
    return nibble <= 9 ? nibble : 2 * nibble - 9;
}

/// One delta. A signed value equal to the escape 2^(width - 1) adds escape - 1 to its magnitude and reads on.
std::int64_t ReadDelta(TBitStream& bits, const TCoordinateCoding& coding) {
    if (coding.Sign != 0) return coding.Sign * int(bits.Read(coding.Width));
    // A signed width is at least 3, the sign bit and two more, so this shift is never negative.
    const std::uint32_t escape = 1u << (coding.Width - 1);
    std::int64_t accumulated = 0;
    std::uint32_t value = bits.Read(coding.Width);
    // With a width of 4 the escape is 8. Reading 8 and then 3 gives 7 + 3 = 10; reading 8 and then
    // 13 gives 13 - 16 - 7 = -10. The check of the bits left ends the loop when the stream stops
    // on an escape.
    while (value == escape && bits.Left() >= std::size_t(coding.Width)) {
        accumulated += std::int64_t(escape) - 1;
        value = bits.Read(coding.Width);
    }
    if (value >= escape) return std::int64_t(value) - 2 * std::int64_t(escape) - accumulated;
    return accumulated + std::int64_t(value);
}

}  // namespace

void TImgReader::DecodeBitstream(TCvnGarminPolyline& object, int shift, std::size_t at, std::size_t length,
                                 std::uint8_t info, bool extraBit, TUnits units) {
    TBitStream bits(image_.Bytes(at, length));
    TCoordinateCoding lon = ReadSign(bits);
    TCoordinateCoding lat = ReadSign(bits);
    // The low nibble is for longitude and the high one for latitude. An info byte of 0x4B gives 13
    // + 2 = 15 bits and 4 + 2 = 6, each one more if signed.
    lon.Width += BaseWidth(info & 0x0F) + 2;
    lat.Width += BaseWidth(info >> 4) + 2;
    // The least a vertex can take, as escapes only lengthen it. It is at least 4, so the division
    // below is never by zero.
    const std::size_t width = std::size_t(lon.Width + lat.Width + (extraBit ? 1 : 0));
    object.Vertices.reserve(1 + std::min(bits.Left() / width, verticesLeft_));
    // Fewer bits than one vertex needs are padding and end the line.
    while (bits.Left() >= width && verticesLeft_ > 0) {
        --verticesLeft_;
        // A line with the extra bit has one in front of every vertex; its value is not used, but
        // it must be passed to stay in step.
        if (extraBit) bits.Skip(1);
        const std::int64_t dx = ReadDelta(bits, lon);
        const std::int64_t dy = ReadDelta(bits, lat);
        // The last byte's padding can read as a vertex that does not move; the writer never stores one.
        if (dx == 0 && dy == 0) continue;
        // Summed in whole map units, so that no error grows along the line. The world is 2^24 units round: what a
        // damaged stream gives beyond that is cut, so that nothing overflows.
        const auto step = [shift](std::int64_t delta) {
            return std::clamp<std::int64_t>(delta, -WorldUnits, WorldUnits) * (std::int64_t(1) << shift);
        };
        // Neither term can overflow: a step is at most 2^24 shifted by 23, or 2^47, and the sum is
        // held within 2^26 after each vertex.
        units.Longitude = std::clamp<std::int64_t>(units.Longitude + step(dx), -WorldUnits * 4, WorldUnits * 4);
        units.Latitude = std::clamp<std::int64_t>(units.Latitude + step(dy), -WorldUnits * 4, WorldUnits * 4);
        const QPointF vertex(double(units.Longitude) * ImgDegreesPerUnit, double(units.Latitude) * ImgDegreesPerUnit);
        object.Vertices.push_back(vertex);
        TLatLongBox& box = object.Box;
        box.North = std::max(box.North, vertex.y());
        box.South = std::min(box.South, vertex.y());
        box.East = std::max(box.East, vertex.x());
        box.West = std::min(box.West, vertex.x());
        ++file_.VertexCount;
    }
}

TGarminImgFile::TGarminImgFile()
    : query_(std::make_unique<TCvnGarminQuery>()), lineLabelSprites_(std::make_unique<TImgLabelSprites>()) {
    Clear();
}

// Defined here, where the types behind the unique pointers are complete, as deleting them
// requires.
TGarminImgFile::~TGarminImgFile() = default;

// The resources are kept, so that a map loaded next can be sorted for them at once.
void TGarminImgFile::Clear() {
    levels_.clear();
    subdivisions_.clear();
    subFiles_.clear();
    copyrights_.clear();
    hasTre_ = false;
    BackgroundColor = 0xFFCEC77B;
    PixelStep = 1;
    PointCount = PolylineCount = PolygonCount = VertexCount = 0;
    FileName.clear();
    Description.clear();
    // Deliberately crossed, the maximum low and the minimum high, so that the levels read later
    // can move both.
    MaxZoom = 0;
    MinZoom = 6;
    AreaAlpha = LineAlpha = PointAlpha = TextAlpha = 255;
    levelPending_.fill(true);
}

namespace {

/// Reads the directory of subfiles. A map whose TRE, LBL, RGN or NET lies in its directory or runs past its end is
/// refused whole: what is left of it would be drawn as an empty map. Parts of other kinds are never read and refuse
/// nothing.
void ReadWholeDirectory(TImgReader& reader, const QString& path) {
    // Both checks look at the list that this call fills. They come before any part is read, so
    // that a refused map yields no objects.
    reader.ReadDirectory();
    if (const TGarminSubFile* misplaced = reader.SubFileInDirectory()) {
        throw EGarminImg(FileNameOf(path) + Translate("Img.InDirectory",
                                                      ": The map is damaged: its %s part lies inside the list of its "
                                                      "parts.")
                                                .replace("%s", misplaced->Kind));
    }
    if (const TGarminSubFile* cut = reader.CutSubFile()) {
        throw EGarminImg(FileNameOf(path) + Translate("Img.Cut",
                                                      ": The map is damaged or incomplete: its %s part "
                                                      "ends beyond the end of the file.")
                                                .replace("%s", cut->Kind));
    }
}

/// The map's name as its header gives it, in two fields.
QString HeaderDescription(const QByteArray& bytes) {
    const TImage header(bytes);
    // The two fields are joined before trimming, so blanks at the end of the first one stay
    // between them as the gap between words.
    return TrimControls(header.Text(0x49, 20) + header.Text(0x65, 31));
}

}  // namespace

// The first byte is the key with which all the others are combined by exclusive or; 0 means the
// file is plain. With a key of 0x5A, a byte 0x0E becomes 0x54, the letter T. The first byte itself
// stays as it is.
QByteArray TGarminImgFile::ReadDecoded(const QString& path) {
    QByteArray bytes = ReadWholeFile(path);
    if (bytes.isEmpty()) throw EGarminImg(Translate("Img.Empty", "%s is empty.").replace("%s", path));
    const char key = bytes[0];
    if (key != 0) {
        for (qsizetype i = 1; i < bytes.size(); ++i) bytes[i] = char(bytes[i] ^ key);
    }
    return bytes;
}

bool TGarminImgFile::LoadFromFile(const QString& path) {
    const QByteArray bytes = ReadDecoded(path);
    // Only after the file has been read, so an unreadable or empty one leaves the former map in
    // place. One refused for its directory comes after this, and the former map is then gone.
    Clear();
    TImgReader reader(*this, bytes);
    ReadWholeDirectory(reader, path);
    Description = HeaderDescription(bytes);
    reader.ReadTre(false);
    reader.ReadLbl();
    reader.ReadNet();
    reader.ReadRgn();
    copyrights_ = reader.CopyrightLabels();
    if (hasTre_) {
        // Stays at this value when no level holds an object.
        MinScale = MaxScale = 2147483647;
        bool first = true;
        for (const TGarminImgLevel& level : levels_) {
            // Levels without objects would widen the range of scales to views in which nothing is
            // drawn.
            if (CountPoints(level.ZoomLevel) + CountPolylines(level.ZoomLevel) + CountPolygons(level.ZoomLevel) == 0)
                continue;
            const double low = LevelMinScale(level.BitsPerCoord), high = LevelMaxScale(level.BitsPerCoord);
            MinScale = first ? low : std::min(MinScale, low);
            MaxScale = first ? high : std::max(MaxScale, high);
            first = false;
        }
    }
    FileName = path;
    PrepareForDrawing();
    return true;
}

TGarminImgDescriptionX TGarminImgFile::Open(const QString& path) {
    const QByteArray bytes = ReadDecoded(path);
    Clear();
    TImgReader reader(*this, bytes);
    ReadWholeDirectory(reader, path);
    TGarminImgDescriptionX description;
    description.Path = path;
    QString text = HeaderDescription(bytes);
    // Drops a soft hyphen behind a blank at the end of the name, then trims the blanks before it.
    if (text.size() > 2 && text.endsWith(QString(" ") + QChar(0xAD))) text = TrimControls(text.chopped(2));
    description.Description = Description = text;
    reader.ReadTre(true);
    if (!hasTre_) {
        throw EGarminImg(Translate("Img.NoTre", "Error reading Garmin IMG Map File: ") + FileNameOf(path));
    }
    description.Bounds = MapBounds;
    // The objects are not read here, so every level counts, also one that turns out to be empty;
    // the range can be wider than the one `LoadFromFile` finds.
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const double low = LevelMinScale(levels_[i].BitsPerCoord), high = LevelMaxScale(levels_[i].BitsPerCoord);
        description.ScaleMin = i == 0 ? low : std::min(description.ScaleMin, low);
        description.ScaleMax = i == 0 ? high : std::max(description.ScaleMax, high);
    }
    description.MinZoom = MinZoom;
    description.MaxZoom = MaxZoom;
    reader.ReadLbl();
    copyrights_ = reader.CopyrightLabels();
    description.Copyright = copyrights_.join("\r\n").replace(QChar(0x1F), ' ');
    return description;
}

// Each listed phase has its own store and all others share the fifth. The pointer leads into this
// object, and `SetResources` empties what it points to.
TImgTextSizes* TGarminImgFile::TextSizes(int phase) {
    const int index = phase == AreasPhase         ? 0
                      : phase == MinorFramesPhase ? 1
                      : phase == MajorFramesPhase ? 5
                      : phase == MinorLinesPhase  ? 2
                      : phase == MajorLinesPhase  ? 6
                      : phase == PointsPhase      ? 3
                                                  : 4;
    return &textSizes_[index];
}

// Setting the same resources again costs nothing. New ones make the stored text sizes worthless
// and the order of the objects wrong, so both are renewed.
void TGarminImgFile::SetResources(const TCvnGarminResources* resources) {
    if (resources == resources_) return;
    resources_ = resources;
    for (TImgTextSizes& sizes : textSizes_) sizes.clear();
    PrepareForDrawing();
}

void TGarminImgFile::PrepareForDrawing() {
    // Without styles there are no priorities to sort by; `SetResources` comes back here once they
    // are known.
    if (!resources_) return;
    for (TGarminImgFileGroupDef& group : subdivisions_) {
        std::ranges::stable_sort(group.PointList, {}, [this](const TCvnGarminPoint& point) {
            const TCvnGarminCodeInfo* info = resources_->FindCodeInfo(TImgKind::Point, point.Code);
            // A point whose code has no style sorts as priority 255.
            return info ? info->Priority : 255;
        });
    }
    // Largest subdivisions first. This gives up the file's order, so everything that relies on
    // neighbouring subdivisions must be finished by now.
    std::ranges::stable_sort(subdivisions_, std::greater{},
                             [](const TGarminImgFileGroupDef& g) { return std::int64_t(g.HalfWidth) * g.HalfHeight; });
    // Equal priorities stand in the order of the file, also after a change of styles sorted them otherwise.
    for (TGarminImgFileGroupDef& group : subdivisions_) {
        // Descending by priority, with the position negated so that it ascends. Priority 5 at
        // positions 3 and 1 and priority 7 at position 9 come out as positions 9, 1, 3.
        std::ranges::sort(group.PolygonList, std::greater{}, [this](const TCvnGarminPolygon& p) {
            return std::pair(resources_->AreaPriority(p.Code), -p.Position);
        });
        std::ranges::sort(group.PolylineList, std::greater{}, [this](const TCvnGarminPolyline& p) {
            return std::pair(resources_->LinePriority(p.Code), -p.Position);
        });
    }
}

// Picks the most detailed level whose range holds the scale and gives its zoom, not its index.
// With levels of 24, 22 and 20 bits, 60000 picks 22 bits. Beyond all ranges the level at the near
// end is taken, so 500000 picks 20 bits. With no level to choose from, or a scale in a gap between
// ranges, the answer is 0.
int TGarminImgFile::LevelForScale(double scale) const {
    const TGarminImgLevel* best = nullptr;
    const TGarminImgLevel* smallestMin = nullptr;
    const TGarminImgLevel* largestMax = nullptr;
    for (const TGarminImgLevel& level : levels_) {
        if (CountPoints(level.ZoomLevel) + CountPolylines(level.ZoomLevel) + CountPolygons(level.ZoomLevel) == 0)
            continue;
        // Once a level fits, only a finer one can replace it.
        if (best && level.BitsPerCoord <= best->BitsPerCoord) continue;
        const double low = LevelMinScale(level.BitsPerCoord), high = LevelMaxScale(level.BitsPerCoord);
        if (low <= scale && scale <= high) best = &level;
        if (!smallestMin || low < LevelMinScale(smallestMin->BitsPerCoord)) smallestMin = &level;
        if (!largestMax || high > LevelMaxScale(largestMax->BitsPerCoord)) largestMax = &level;
    }
    if (best) return best->ZoomLevel;
    if (!smallestMin) return 0;
    if (scale < LevelMinScale(smallestMin->BitsPerCoord)) return smallestMin->ZoomLevel;
    if (scale > LevelMaxScale(largestMax->BitsPerCoord)) return largestMax->ZoomLevel;
    return 0;
}

namespace {

// Adds up by zoom, not by level index, so levels that share a zoom are counted together.
template <class Count>
int SumOverLevel(const std::vector<TGarminImgFileGroupDef>& groups, int zoom, Count count) {
    int sum = 0;
    for (const TGarminImgFileGroupDef& group : groups) {
        if (group.ZoomLevel == zoom) sum += count(group);
    }
    return sum;
}

}  // namespace

int TGarminImgFile::CountPolygons(int zoom) const {
    return SumOverLevel(subdivisions_, zoom, [](const auto& g) { return int(g.PolygonList.size()); });
}

int TGarminImgFile::CountPolylines(int zoom) const {
    return SumOverLevel(subdivisions_, zoom, [](const auto& g) { return int(g.PolylineList.size()); });
}

int TGarminImgFile::CountPoints(int zoom) const {
    return SumOverLevel(subdivisions_, zoom, [](const auto& g) { return int(g.PointList.size()); });
}

int TGarminImgFile::CountVertices(int zoom) const {
    return SumOverLevel(subdivisions_, zoom, [](const auto& g) {
        // A point counts as one vertex, in keeping with how `ReadPoints` counts them.
        int sum = int(g.PointList.size());
        for (const auto& line : g.PolylineList) sum += int(line.Vertices.size());
        for (const auto& area : g.PolygonList) sum += int(area.Vertices.size());
        return sum;
    });
}

bool TGarminImgFile::GetLevelPending(int index) const {
    if (index < 0 || index >= LevelCount) throw EGarminImg("Invalid level index");
    return levelPending_[index];
}

void TGarminImgFile::ExtendObjectBounds(const TLatLongBox& box) {
    // The first box is taken as it is; joining it with bounds not yet set would stretch the result
    // to whatever they held.
    ObjectBounds = HasObjectBounds ? UnionLatLongBoxes(ObjectBounds, box) : box;
    HasObjectBounds = true;
}

QString TGarminImgFile::GetInfoText() const {
    QStringList lines;
    for (int i = 0; i < copyrights_.size(); ++i) {
        lines << (i == 0 ? "Copyright: " : QString(11, ' ')) + CleanImgLabel(copyrights_[i]);
    }
    lines << FormatInvariant("Group Count: %d", int(subdivisions_.size()));
    lines << FormatInvariant("Level Count: %d", int(levels_.size()));
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        const TGarminImgLevel& level = levels_[i];
        // The counts below go by this zoom, the subdivisions by the level's own record.
        const int zoom = level.ZoomLevel;
        lines << FormatInvariant("  Level %d", int(i)) << FormatInvariant("    BitsPerCoord: %d", level.BitsPerCoord)
              << FormatInvariant("    Subdivisions: %d", level.SubdivisionCount)
              << FormatInvariant("    ZoomLevel: %d", zoom) << "    ObjTypes: 00"
              << FormatInvariant("    Polygons: %d", CountPolygons(zoom))
              << FormatInvariant("    Polylines: %d", CountPolylines(zoom))
              << FormatInvariant("    Points: %d", CountPoints(zoom))
              << FormatInvariant("    Nodes: %d", CountVertices(zoom));
    }
    return lines.join("\r\n");
}
