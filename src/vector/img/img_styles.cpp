/*
 * Holds the display styles of IMG maps: the list of type codes, a pool of pens, brushes and fonts,
 * and the resources that tie a code to pool entries by index. The constructor fills in fallbacks
 * and built-in codes; a load then works on a copy, merges codes over the present ones, replaces
 * styles and resources, and assigns the copy back only when everything was read. Lookups depend on
 * Sort, which orders codes and resources by kind and code, and on index tables built at the first
 * code lookup after a change. The style pool must keep its order, since the indices are positions
 * in it.
 */
#include "vector/img/img_styles.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>

#include "core/text/encodings.h"
#include "core/translate.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

// Stands at the head of the binary form, of each style block and of each resource's common block.
// LoadFromStream refuses a file with another number, while ReadResource only leaves the common
// fields at their defaults.
constexpr std::uint32_t FormatVersion = 101;

/// An icon kept in a style file, as it was stored: only a picture file chosen by the user is colour-keyed.
QImage StoredIcon(const QByteArray& encoded) {
    // Bytes that are no picture give a null image rather than an exception, so the resource simply
    // has no icon.
    const QImage icon = QImage::fromData(encoded);
    return icon.isNull() ? icon : icon.convertToFormat(QImage::Format_ARGB32);
}

/// The built-in code entries with their keys, from the table of type names: a line is a key such as
/// "GARMIN-POINT-042-001" and the English name of its type.
struct TBuiltInCode {
    QString Key;
    TCvnGarminCodeInfo Info;
};

// Read once and shared by all style sets. The digits are decimal: "GARMIN-POINT-042-001" gives a
// point of type 42 and subtype 1, and a key without a third part gives subtype 0. Lines without
// exactly two cells or with another key form are passed over.
const std::vector<TBuiltInCode>& BuiltInCodes() {
    static const std::vector<TBuiltInCode> codes = [] {
        static const QRegularExpression keyForm("^GARMIN-(AREA|LINE|POINT)-(\\d{3})(?:-(\\d{3}))?$");
        std::vector<TBuiltInCode> read;
        for (const QString& line : SplitLines(DecodeTextFile(ReadWholeFile(":/img/type_names.tsv")))) {
            const QStringList cells = line.split('\t');
            const QRegularExpressionMatch key = keyForm.match(cells.front());
            if (cells.size() != 2 || !key.hasMatch()) continue;
            const TImgKind kind = key.captured(1) == u"AREA"   ? TImgKind::Area
                                  : key.captured(1) == u"LINE" ? TImgKind::Line
                                                               : TImgKind::Point;
            read.push_back({cells[0], {kind, key.captured(2).toInt(), key.captured(3).toInt(), true, cells[1]}});
        }
        return read;
    }();
    return codes;
}

std::optional<double> DoubleOf(const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.hasAttribute(name) ? ParseDouble(attributes.value(name)) : std::nullopt;
}

// Leaves the number as it was when the attribute is absent or unreadable, so callers set the
// default first. Whole numbers are tried as 64 bits and then cast, so for an unsigned 32-bit
// target -26 and 4294967270 both give 0xFFFFFFE6. A real such as "12.7" is cut to 12 for an
// integer; the bound of 2e9 keeps that cast within 32 bits.
template <class Number>
void Take(const QXmlStreamAttributes& attributes, const char* name, Number& number) {
    if (!attributes.hasAttribute(name)) return;
    if (const auto value = ParseInt64(attributes.value(name))) {
        number = static_cast<Number>(*value);
    } else if (const auto real = ParseDouble(attributes.value(name)); real && std::abs(*real) < 2e9) {
        number = static_cast<Number>(*real);
    }
}

// Chosen over the template for bool targets. A present attribute with any other text means false;
// only an absent one keeps the old value.
void Take(const QXmlStreamAttributes& attributes, const char* name, bool& flag) {
    if (!attributes.hasAttribute(name)) return;
    const QStringView value = attributes.value(name);
    flag = value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1" || value == u"-1";
}

// The presence of MAXSCALE is what turns the range on; MINSCALE alone stores a limit without
// enabling it.
void TakeScales(const QXmlStreamAttributes& attributes, TCvnGarminResource& resource) {
    if (const auto high = DoubleOf(attributes, "MAXSCALE")) {
        resource.ScaleRangeOn = true;
        resource.MaxScale = *high;
    }
    if (const auto low = DoubleOf(attributes, "MINSCALE")) resource.MinScale = *low;
}

/// A resource of the kind as it starts before a stored form fills it in.
TCvnGarminResource NewResource(TImgKind kind) {
    TCvnGarminResource resource;
    resource.Kind = kind;
    if (kind == TImgKind::Point) resource.LabelPosition = 1;
    return resource;
}

/// The fallback resource of code 0 that every set has: lines label along their segments, with no background or box.
TCvnGarminResource DefaultResource(TImgKind kind) {
    TCvnGarminResource resource = NewResource(kind);
    if (kind == TImgKind::Line) {
        resource.LabelPosition = 1;
        resource.OpaqueBackground = false;
        resource.Box = false;
    }
    return resource;
}

// Reads the two blocks that WriteResource puts after the kind. The fields carry no names, so the
// order here must match the writer's exactly.
TCvnGarminResource ReadResource(ByteReader& in, TImgKind kind) {
    TCvnGarminResource resource = NewResource(kind);
    if (ByteReader common = ReadSizedBlock(in); !common.AtEnd() && common.U32() == FormatVersion) {
        resource.Code = common.I32();
        // The kind, repeated in the block; the caller has already read it to choose the block's
        // layout.
        common.I32();
        resource.ScaleRangeOn = common.Bool();
        resource.MaxScale = common.F64();
        resource.MinScale = common.F64();
    }
    // Read even when the common block was of another version, as it comes next in the stream
    // either way. An empty one leaves the defaults.
    ByteReader block = ReadSizedBlock(in);
    if (block.AtEnd()) return resource;
    if (kind == TImgKind::Area) {
        resource.DrawFrames = block.Bool();
        resource.BrushIndex = block.I32();
        resource.PenIndex = block.I32();
        resource.FontIndex = block.I32();
    } else if (kind == TImgKind::Line) {
        resource.DrawFrames = block.Bool();
        resource.PenIndex = block.I32();
        resource.FramePenIndex = block.I32();
        resource.FontIndex = block.I32();
        resource.LabelPosition = block.U8();
        resource.VertexMode = block.U8();
        resource.OpaqueBackground = block.Bool();
        resource.Box = block.Bool();
    } else {
        resource.FontIndex = block.I32();
        resource.PenIndex = block.I32();
        resource.LabelPosition = block.U8();
        // The same limits as in LoadFromXml, so both forms give a radius from 0 to 100.
        resource.Radius = std::clamp(block.I32(), 0, 100);
        resource.IconFileName = block.Text32();
        // A size of 0 stands for no icon.
        if (const std::uint32_t size = block.U32()) resource.Icon = StoredIcon(block.Bytes(size));
        // Appended to the point block by this program; blocks of others end before it.
        if (block.Remaining() >= 4) resource.BrushIndex = block.I32();
    }
    return resource;
}

/// A block of the binary form: its size, then what `write` puts in it.
void WriteSizedBlock(ByteWriter& out, const std::function<void(ByteWriter&)>& write) {
    ByteWriter block;
    write(block);
    out.U32(block.Size()).Bytes(block.Data());
}

QByteArray PngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The number before each block tells LoadFromStream which type to create: 0 for a pen, 1 for a
// brush, 2 for a font. A new alternative needs its own number in both places.
void WriteStyle(ByteWriter& out, const TCvnGarminStyle& style) {
    if (const auto* pen = std::get_if<TCvnPen>(&style)) {
        out.U32(0);
        WriteSizedBlock(out, [&](ByteWriter& block) {
            block.U32(FormatVersion).U32(pen->Color.rgba()).F32(pen->Width).I32(pen->DashStyle);
        });
    } else if (const auto* brush = std::get_if<TCvnBrush>(&style)) {
        out.U32(1);
        WriteSizedBlock(out, [&](ByteWriter& block) {
            block.U32(FormatVersion).U32(brush->Color.rgba()).U32(brush->HatchColor.rgba()).I32(brush->HatchStyle);
            block.U32(static_cast<std::uint32_t>(brush->Style)).Text32(brush->ImageFile);
            // Only a textured brush carries a picture; the block of any other ends after the image
            // file name.
            if (brush->Style == TBrushStyle::Texture) {
                const QByteArray png = PngOf(brush->Texture);
                block.U32(png.size()).Bytes(png);
            }
        });
    } else if (const auto* font = std::get_if<TCvnVectorFont>(&style)) {
        out.U32(2);
        WriteSizedBlock(out, [&](ByteWriter& block) {
            block.U32(FormatVersion).Text32(font->Name).U32(font->Color.rgba()).F32(font->Size).I32(font->Style);
        });
    }
}

// Writes the kind, the block common to all kinds, then the block of that kind. Any change of a
// field's order or width has to be made in ReadResource as well.
void WriteResource(ByteWriter& out, const TCvnGarminResource& resource) {
    out.U32(static_cast<std::uint32_t>(resource.Kind));
    WriteSizedBlock(out, [&](ByteWriter& common) {
        common.U32(FormatVersion).I32(resource.Code).I32(static_cast<std::int32_t>(resource.Kind));
        common.Bool(resource.ScaleRangeOn).F64(resource.MaxScale).F64(resource.MinScale);
    });
    WriteSizedBlock(out, [&](ByteWriter& block) {
        switch (resource.Kind) {
            case TImgKind::Area:
                block.Bool(resource.DrawFrames).I32(resource.BrushIndex).I32(resource.PenIndex).I32(resource.FontIndex);
                break;
            case TImgKind::Line:
                block.Bool(resource.DrawFrames).I32(resource.PenIndex).I32(resource.FramePenIndex);
                block.I32(resource.FontIndex).U8(resource.LabelPosition).U8(resource.VertexMode);
                block.Bool(resource.OpaqueBackground).Bool(resource.Box);
                break;
            case TImgKind::Point: {
                block.I32(resource.FontIndex).I32(resource.PenIndex).U8(resource.LabelPosition).I32(resource.Radius);
                block.Text32(resource.IconFileName);
                const QByteArray png = resource.Icon.isNull() ? QByteArray() : PngOf(resource.Icon);
                // The brush index must stay last, after the picture: ReadResource tells that it is
                // there by the four bytes left over.
                block.U32(png.size()).Bytes(png).I32(resource.BrushIndex);
                break;
            }
        }
    });
}

}  // namespace

TCvnGarminResources::TCvnGarminResources() {
    AddDefaults();
    BuildCodeList();
}

// Also drops the code 0 fallbacks, so FindResourceOrDefault can give null until AddDefaults has
// run again.
void TCvnGarminResources::Clear() {
    codes_.clear();
    styles_.clear();
    resources_.clear();
    Name.clear();
    tablesBuilt_ = false;
}

// Adds the code 0 resource only for kinds that lack one, so a loaded fallback is kept. The
// resources must be sorted before the call, since FindResource searches by halves. AddStyle shares
// equal styles: from an empty pool the area takes brush 0, pen 1 and font 2, and the line and the
// point reuse 1 and 2.
void TCvnGarminResources::AddDefaults() {
    const auto missing = [this](TImgKind kind) { return !FindResource(kind, 0); };
    const TCvnVectorFont font{Qt::black, {}, 12};
    const TCvnPen pen;
    if (missing(TImgKind::Area)) {
        TCvnGarminResource area = DefaultResource(TImgKind::Area);
        area.BrushIndex = AddStyle(TCvnBrush{QColor(135, 206, 235)});
        area.PenIndex = AddStyle(pen);
        area.FontIndex = AddStyle(font);
        area.DrawFrames = true;
        AddResource(area);
    }
    if (missing(TImgKind::Line)) {
        TCvnGarminResource line = DefaultResource(TImgKind::Line);
        line.PenIndex = line.FramePenIndex = AddStyle(pen);
        line.FontIndex = AddStyle(font);
        AddResource(line);
    }
    if (missing(TImgKind::Point)) {
        TCvnGarminResource point = DefaultResource(TImgKind::Point);
        point.PenIndex = AddStyle(pen);
        point.FontIndex = AddStyle(font);
        AddResource(point);
    }
}

// Appends without looking for entries already present, so it expects a list that does not yet hold
// the built-in codes.
void TCvnGarminResources::BuildCodeList() {
    tablesBuilt_ = false;
    for (const TBuiltInCode& code : BuiltInCodes()) {
        codes_.push_back(code.Info);
        // Points carry their name in the user's language; areas and lines are translated where they are shown.
        if (code.Info.Kind == TImgKind::Point) codes_.back().Name = ImgCodeText(code.Info);
    }
    Sort();
}

// The inverse of the key parsing in BuiltInCodes: type 42 and subtype 1 of a point give
// "GARMIN-POINT-042-001". The subtype of an area or line is not part of its key.
QString ImgCodeKey(const TCvnGarminCodeInfo& info) {
    switch (info.Kind) {
        case TImgKind::Area: return FormatInvariant("GARMIN-AREA-%3.3d", info.Type);
        case TImgKind::Line: return FormatInvariant("GARMIN-LINE-%3.3d", info.Type);
        case TImgKind::Point: return FormatInvariant("GARMIN-POINT-%3.3d-%3.3d", info.Type, info.Subtype);
    }
    return {};
}

// The entry's own name goes along as the text for Translate to fall back on.
QString ImgCodeText(const TCvnGarminCodeInfo& info) {
    return Translate(ImgCodeKey(info), info.Name);
}

// Must follow any direct change of codes or resources before they are searched. The sort is
// stable, so of two resources with the same kind and code the one added first stays first, and
// FindResource returns it. Styles are left alone, because resources refer to them by position.
void TCvnGarminResources::Sort() {
    codes_.StableSortBy([](const TCvnGarminCodeInfo& c) { return std::pair(int(c.Kind), c.Code()); });
    resources_.StableSortBy([](const TCvnGarminResource& r) { return std::pair(int(r.Kind), r.Code); });
    // The tables hold positions in the code list, which have just moved.
    tablesBuilt_ = false;
}

// Makes one table per kind with a slot for each 16-bit code, holding the position in the code list
// or -1. Should two entries share a code, the later one takes the slot.
void TCvnGarminResources::BuildTables() const {
    for (auto& table : tables_) table.assign(65536, -1);
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        const int kind = int(codes_[i].Kind);
        if (kind >= 0 && kind <= 2) tables_[kind][codes_[i].Code() & 0xFFFF] = int(i);
    }
    tablesBuilt_ = true;
}

// Builds the tables on demand, so even this const lookup can write to them. The pointer leads into
// the code list and must not be kept across a change of that list. A code outside 0 to 0xFFFF
// gives null.
const TCvnGarminCodeInfo* TCvnGarminResources::FindCodeInfo(TImgKind kind, int code) const {
    if (!tablesBuilt_) BuildTables();
    if (code < 0 || code > 0xFFFF) return nullptr;
    const int index = tables_[int(kind)][code];
    return index < 0 ? nullptr : &codes_[index];
}

// A code that is not in the list counts as shown.
bool TCvnGarminResources::IsHidden(TImgKind kind, int code) const {
    const TCvnGarminCodeInfo* info = FindCodeInfo(kind, code);
    return info && !info->Visible;
}

// A binary search, right only while the resources are sorted by kind and code. The lower bound may
// land on the next greater entry, hence the check of both fields before it is returned.
const TCvnGarminResource* TCvnGarminResources::FindResource(TImgKind kind, int code) const {
    const auto key = std::pair(int(kind), code);
    const auto found = std::ranges::lower_bound(
        resources_, key, {}, [](const TCvnGarminResource& r) { return std::pair(int(r.Kind), r.Code); });
    return found != resources_.end() && found->Kind == kind && found->Code == code ? &*found : nullptr;
}

const TCvnGarminResource* TCvnGarminResources::FindResourceOrDefault(TImgKind kind, int code) const {
    if (const TCvnGarminResource* resource = FindResource(kind, code)) return resource;
    // A point of a subtype without its own style takes that of its type.
    if (kind == TImgKind::Point && code % 256 != 0) {
        // The high byte is the type. A point of code 0x2A01 is looked up as 0x2A01, then as
        // 0x2A00, and last as the fallback of code 0.
        if (const TCvnGarminResource* resource = FindResource(kind, code & 0xFF00)) return resource;
    }
    return FindResource(kind, 0);
}

int TCvnGarminResources::AreaPriority(int code) const {
    const TCvnGarminCodeInfo* info = FindCodeInfo(TImgKind::Area, code);
    // Codes without an entry get 255, the top of the range that loading allows.
    return info ? info->Priority : 255;
}

int TCvnGarminResources::LinePriority(int code) const {
    const TCvnGarminCodeInfo* info = FindCodeInfo(TImgKind::Line, code);
    return info ? info->Priority : 255;
}

// Returns the position of an equal style if there is one, so repeated defaults do not grow the
// pool. Positions already handed out stay valid, as new styles go to the end.
int TCvnGarminResources::AddStyle(const TCvnGarminStyle& style) {
    if (const auto found = std::ranges::find(styles_, style); found != styles_.end()) {
        return int(found - styles_.begin());
    }
    styles_.push_back(style);
    return int(styles_.size()) - 1;
}

// Style indices are taken from files without a range check, so a wrong one is caught here and
// gives null; callers have to expect that.
const TCvnGarminStyle* TCvnGarminResources::GetStyle(int index) const {
    return index >= 0 && index < int(styles_.size()) ? &styles_[index] : nullptr;
}

// Sorts on every call, which may move resources that earlier lookups pointed to. The loaders
// therefore append directly and sort once at the end.
void TCvnGarminResources::AddResource(TCvnGarminResource resource) {
    resources_.push_back(std::move(resource));
    Sort();
}

// Compares addresses, not contents: the entry must be a reference into this list, and an equal
// copy changes nothing. The order is unaffected, so the tables stay valid.
void TCvnGarminResources::SetVisible(const TCvnGarminCodeInfo& entry, bool visible) {
    for (TCvnGarminCodeInfo& info : codes_) {
        if (&info == &entry) info.Visible = visible;
    }
}

// Replaces the whole entry, including name and priority, or appends it out of order. It does not
// touch the tables, so the caller must sort or mark them stale before the next lookup.
void TCvnGarminResources::MergeCodeInfo(const TCvnGarminCodeInfo& info) {
    const auto same = std::ranges::find_if(
        codes_, [&](const TCvnGarminCodeInfo& c) { return c.Kind == info.Kind && c.Code() == info.Code(); });
    if (same != codes_.end()) {
        *same = info;
    } else {
        codes_.push_back(info);
    }
}

void TCvnGarminResources::LoadFromStream(ByteReader& in) {
    ByteReader file = ReadSizedBlock(in);
    // An empty block leaves the present styles as they are, without an error.
    if (file.AtEnd()) return;
    if (file.U32() != FormatVersion)
        throw EGarminImg(Translate("Img.StyleVersion", "The display styles are of an unknown version."));
    // Everything is read into this copy, so an exception part-way leaves the current set whole.
    // Codes are kept as a base to merge into, while the styles and resources of the file replace
    // the old ones entirely.
    TCvnGarminResources loaded = *this;
    loaded.styles_.clear();
    loaded.resources_.clear();
    loaded.Background = file.U32();
    const std::uint32_t codeCount = file.CheckCount(file.U32(), 4);
    for (std::uint32_t i = 0; i < codeCount; ++i) {
        ByteReader record = ReadSizedBlock(file);
        if (record.AtEnd()) continue;
        TCvnGarminCodeInfo info;
        // Limited to the three kinds, because the value later picks one of the three tables.
        info.Kind = static_cast<TImgKind>(std::clamp<std::int32_t>(record.I32(), 0, 2));
        info.Type = record.U8();
        info.Subtype = record.U8();
        info.Visible = record.Bool();
        info.Name = record.Text32();
        // The priority ends the record and may be absent; the entry then has the default of a new
        // code info, not the priority of the entry it replaces.
        if (!record.AtEnd()) info.Priority = record.U8();
        loaded.MergeCodeInfo(info);
    }
    const std::uint32_t styleCount = file.CheckCount(file.U32(), 4);
    for (std::uint32_t i = 0; i < styleCount; ++i) {
        const std::uint32_t kind = file.U32();
        if (kind == 0) {
            TCvnPen pen;
            pen.LoadFromStream(file);
            // Appended directly and not through AddStyle: the resources of the file count every
            // style, so merging two equal ones would shift all indices after them.
            loaded.styles_.push_back(pen);
        } else if (kind == 1) {
            TCvnBrush brush;
            brush.LoadFromStream(file);
            loaded.styles_.push_back(brush);
        } else if (kind == 2) {
            TCvnVectorFont font;
            font.LoadFromStream(file);
            loaded.styles_.push_back(font);
        }
    }
    const std::uint32_t resourceCount = file.CheckCount(file.U32(), 4);
    for (std::uint32_t i = 0; i < resourceCount; ++i) {
        const std::uint32_t kind = file.U32();
        if (kind <= 2) loaded.resources_.push_back(ReadResource(file, static_cast<TImgKind>(kind)));
    }
    // Sorting comes first because AddDefaults looks for the code 0 resources by binary search.
    loaded.Sort();
    loaded.AddDefaults();
    *this = std::move(loaded);
}

// Writes the sections in the order LoadFromStream reads them: version, background, codes, styles,
// resources, each list led by its count. Styles go out in pool order, so the indices in the
// resources still fit after loading. The name of the set is not stored.
void TCvnGarminResources::SaveToStream(ByteWriter& out) const {
    WriteSizedBlock(out, [&](ByteWriter& file) {
        file.U32(FormatVersion).U32(Background).U32(codes_.size());
        for (const TCvnGarminCodeInfo& info : codes_) {
            WriteSizedBlock(file, [&](ByteWriter& record) {
                record.I32(static_cast<std::int32_t>(info.Kind)).U8(info.Type).U8(info.Subtype).Bool(info.Visible);
                record.Text32(info.Name).U8(info.Priority);
            });
        }
        file.U32(styles_.size());
        for (const TCvnGarminStyle& style : styles_) WriteStyle(file, style);
        file.U32(resources_.size());
        for (const TCvnGarminResource& resource : resources_) WriteResource(file, resource);
    });
}

void TCvnGarminResources::SaveToFile(const QString& path) const {
    // The whole form is built in memory before the file is touched.
    ByteWriter out;
    SaveToStream(out);
    SaveFile(path, out.Data());
}

namespace {

/// A damaged picture in an element fails the whole load, as damaged markup does.
template <class Read>
auto FailingTheLoad(const Read& read) {
    try {
        return read();
    } catch (const EBadData& error) {
        throw EGarminImg(Format(Translate("Img.BadStyles", "The display styles cannot be read: %s"), error.Message()));
    }
}

}  // namespace

// Works on a copy as LoadFromStream does, but a code element may be partial: attributes it lacks
// keep the values of the existing entry. Elements with unknown names are skipped.
void TCvnGarminResources::LoadFromXml(const QString& text) {
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement() || xml.name() != u"CORVANEGARMINDISPLAY") {
        throw EGarminImg(Translate("Img.NotStyles", "This is not a file of IMG display styles."));
    }
    TCvnGarminResources loaded = *this;
    loaded.styles_.clear();
    loaded.resources_.clear();
    if (xml.attributes().hasAttribute("NAME")) loaded.Name = xml.attributes().value("NAME").toString();
    Take(xml.attributes(), "BACKGROUND", loaded.Background);
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView name = xml.name();
        if (name == u"CODE") {
            TCvnGarminCodeInfo info;
            int kind = 0;
            Take(attributes, "TYPE", kind);
            info.Kind = static_cast<TImgKind>(std::clamp(kind, 0, 2));
            Take(attributes, "CODETYPE", info.Type);
            Take(attributes, "CODESUBTYPE", info.Subtype);
            // Type and subtype are cut to a byte each, as in the binary form: 298 becomes 42.
            info.Type &= 0xFF;
            info.Subtype &= 0xFF;
            // The identity is read first, so that the existing entry can supply the rest. An
            // element with only VISIBLE="0" besides its codes hides that type and keeps its name
            // and priority.
            if (const TCvnGarminCodeInfo* existing = loaded.FindCodeInfo(info.Kind, info.Code())) info = *existing;
            Take(attributes, "VISIBLE", info.Visible);
            if (attributes.hasAttribute("NAME")) info.Name = attributes.value("NAME").toString();
            Take(attributes, "PRIORITY", info.Priority);
            info.Priority = std::clamp(info.Priority, 0, 255);
            loaded.MergeCodeInfo(info);
            // The lookup above has built the tables, and merging may have appended an entry that
            // the next CODE element must be able to find.
            loaded.tablesBuilt_ = false;
            xml.skipCurrentElement();
        } else if (name == u"PEN") {
            TCvnPen pen;
            pen.LoadFromXml(attributes);
            loaded.styles_.push_back(pen);
            xml.skipCurrentElement();
        } else if (name == u"BRUSH") {
            TCvnBrush brush;
            // This reads through the end tag, so no skipCurrentElement follows; it would swallow
            // the remaining siblings.
            const QString body = xml.readElementText(QXmlStreamReader::SkipChildElements);
            FailingTheLoad([&] { brush.LoadFromXml(attributes, body); });
            loaded.styles_.push_back(brush);
        } else if (name == u"FONT") {
            TCvnVectorFont font;
            font.LoadFromXml(attributes);
            loaded.styles_.push_back(font);
            xml.skipCurrentElement();
        } else if (name == u"AREA" || name == u"LINE" || name == u"POINT") {
            const TImgKind kind = name == u"AREA" ? TImgKind::Area : name == u"LINE" ? TImgKind::Line : TImgKind::Point;
            TCvnGarminResource resource = NewResource(kind);
            Take(attributes, "CODE", resource.Code);
            TakeScales(attributes, resource);
            Take(attributes, "FONT", resource.FontIndex);
            Take(attributes, "DRAWFRAMES", resource.DrawFrames);
            // The line's main pen has its own attribute name, beside FRAMEPEN for the frame.
            Take(attributes, kind == TImgKind::Line ? "LINEPEN" : "PEN", resource.PenIndex);
            Take(attributes, "BRUSH", resource.BrushIndex);
            Take(attributes, "FRAMEPEN", resource.FramePenIndex);
            Take(attributes, "LABELPOSITION", resource.LabelPosition);
            // Two attribute names fill the same field; when both are present, POSITION wins
            // because it is read last.
            Take(attributes, "POSITION", resource.LabelPosition);
            Take(attributes, "VERTEX", resource.VertexMode);
            Take(attributes, "OPAQUEBACKGROUND", resource.OpaqueBackground);
            Take(attributes, "BOX", resource.Box);
            Take(attributes, "RADIUS", resource.Radius);
            resource.Radius = std::clamp(resource.Radius, 0, 100);
            if (attributes.hasAttribute("BITMAP")) resource.IconFileName = attributes.value("BITMAP").toString();
            const QString body = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            // The body is Base64 text of a 32-bit size followed by that many bytes of picture,
            // like the icon in the binary point block. A size of 0, or one larger than what is
            // left, leaves the icon null, while text that fails to decode ends the load.
            if (!body.isEmpty()) {
                ByteReader block(FailingTheLoad([&] { return Base64DecodeText(body); }));
                if (block.Remaining() >= 4) {
                    if (const std::uint32_t size = block.U32(); size > 0 && size <= block.Remaining())
                        resource.Icon = StoredIcon(block.Bytes(size));
                }
            }
            loaded.resources_.push_back(std::move(resource));
        } else {
            xml.skipCurrentElement();
        }
    }
    // The loop also ends on broken markup. Without this check a file cut off half-way would
    // replace the current styles with the part read so far.
    if (xml.hasError()) {
        throw EGarminImg(
            Format(Translate("Img.BadStyles", "The display styles cannot be read: %s"), xml.errorString()));
    }
    loaded.Sort();
    loaded.AddDefaults();
    *this = std::move(loaded);
}

// The extension alone picks the form: ".cgr" is binary, anything else is decoded as text and read
// as XML.
void TCvnGarminResources::LoadFromFile(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    if (HasExtension(path, ".cgr")) {
        ByteReader in(bytes);
        LoadFromStream(in);
    } else {
        LoadFromXml(DecodeTextFile(bytes));
    }
    // Runs after loading, so a NAME given in the XML root wins over the file's name.
    if (Name.isEmpty()) Name = BaseNameOf(path);
}

// Read from the program's resources at the first call and kept. If the resource cannot be opened
// the text is empty, and LoadFromXml rejects that with an exception.
const QString& DefaultImgStylesXml() {
    static const QString text = [] {
        QFile file(":/img/styles.xml");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}
