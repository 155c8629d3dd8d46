#include "vector/img/img_styles.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>

#include <functional>

#include "core/translate.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "vector/img/img_code_names.h"

namespace {

constexpr std::uint32_t FormatVersion = 101;

struct TNamedCode {
    int Type;
    const char* Name;
};

// clang-format off
const TNamedCode LineCodes[] = {
    {0x00, "Default Line"}, {0x01, "Major HWY, thick"}, {0x02, "Principal HWY, thick"},
    {0x03, "Principal HWY, medium"}, {0x04, "Arterial Road, medium"}, {0x05, "Arterial Road, thick"},
    {0x06, "Road, thin"}, {0x07, "Alley, thick"}, {0x08, "Ramp"}, {0x09, "Ramp"}, {0x0A, "Unpaved Road, thin"},
    {0x0B, "Major HWY Connector, thick"}, {0x0C, "Roundabout"}, {0x14, "Railroad"}, {0x15, "Shoreline"},
    {0x16, "Trail"}, {0x18, "Stream, thin"}, {0x19, "Time-Zone"}, {0x1A, "Ferry"}, {0x1B, "Ferry"},
    {0x1C, "Political Boundary"}, {0x1D, "County Boundary"}, {0x1E, "Intl. Boundary"}, {0x1F, "River"},
    {0x20, "Land Contour (Height in Feet), thin"}, {0x21, "Land Contour (Height in Feet), medium"},
    {0x22, "Land Contour (Height in Feet), thick"}, {0x23, "Depth Contour (Depth in Feet), thin"},
    {0x24, "Depth Contour (Depth in Feet), medium"}, {0x25, "Depth Contour (Depth in Feet), thick"},
    {0x26, "Intermittent River"}, {0x27, "Airport Runway"}, {0x28, "Pipeline"}, {0x29, "Power Line"},
    {0x2A, "Marine Boundary"}, {0x2B, "Marine Hazard"},
};

const TNamedCode AreaCodes[] = {
    {0x00, "Default Area"}, {0x01, "City"}, {0x02, "City"}, {0x03, "City"}, {0x04, "Military"},
    {0x05, "Parking Lot"}, {0x06, "Parking Garage"}, {0x07, "Airport"}, {0x08, "Shopping Centre"},
    {0x09, "Marina"}, {0x0A, "University"}, {0x0B, "Hospital"}, {0x0C, "Industrial"}, {0x0D, "Reservation"},
    {0x0E, "Airport Runway"}, {0x13, "Man Made Area"}, {0x14, "National Park"}, {0x15, "National Park"},
    {0x16, "National Park"}, {0x17, "City Park"}, {0x18, "Golf"}, {0x19, "Sport"}, {0x1A, "Cemetry"},
    {0x1E, "State Park"}, {0x1F, "State Park"}, {0x28, "Ocean"}, {0x32, "Sea"}, {0x3B, "Blue Unknown"},
    {0x3C, "Lake"}, {0x3D, "Lake"}, {0x3E, "Lake"}, {0x3F, "Lake"}, {0x40, "Lake"}, {0x41, "Lake"}, {0x42, "Lake"},
    {0x43, "Lake"}, {0x44, "Lake"}, {0x45, "Blue unknown"}, {0x46, "River"}, {0x47, "River"}, {0x48, "River"},
    {0x49, "River"}, {0x4B, "BackGround"}, {0x4C, "Intermittent River/Lake"}, {0x4D, "Glaciers"},
    {0x4E, "Plantation"}, {0x4F, "Scrub"}, {0x50, "Woods"}, {0x51, "Wetland"}, {0x52, "Tundra"}, {0x53, "Flats"},
};

/// Types and their highest subtype.
const std::pair<int, int> PointRanges[] = {
    {0x16, 0x16}, {0x17, 0x16}, {0x18, 0x16}, {0x19, 0x16}, {0x1A, 0x16}, {0x1B, 0x16}, {0x1C, 0x0B},
    {0x2A, 0x11}, {0x2B, 0x04}, {0x2C, 0x0C}, {0x2D, 0x0B}, {0x2E, 0x0B}, {0x2F, 0x16}, {0x30, 0x06},
    {0x59, 0x05}, {0x64, 0x16}, {0x65, 0x13}, {0x66, 0x18},
};
const int PointTypesOfSubtypeZero[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                       0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x14, 0x15, 0x40, 0x41, 0x42, 0x43,
                                       0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
                                       0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x57, 0x58, 0x5D, 0x5E, 0x62, 0x63};
const int PointTypesOfAllSubtypes[] = {0x1E, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x28};
// clang-format on

QString PointName(int type, int subtype) {
    const QString key = FormatInvariant("GARMIN-POINT-%3.3d-%3.3d", type, subtype);
    const QString english = ImgCodeName(2, type, subtype);
    return Translate(key, english.isEmpty() ? key : english);
}

std::optional<double> DoubleOf(const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.hasAttribute(name) ? ParseDouble(attributes.value(name)) : std::nullopt;
}

template <class Number>
void Take(const QXmlStreamAttributes& attributes, const char* name, Number& number) {
    if (!attributes.hasAttribute(name)) return;
    if (const auto value = ParseInt64(attributes.value(name))) {
        number = static_cast<Number>(*value);
    } else if (const auto real = ParseDouble(attributes.value(name)); real && std::abs(*real) < 2e9) {
        number = static_cast<Number>(*real);
    }
}

void Take(const QXmlStreamAttributes& attributes, const char* name, bool& flag) {
    if (!attributes.hasAttribute(name)) return;
    const QStringView value = attributes.value(name);
    flag = value.compare(u"true", Qt::CaseInsensitive) == 0 || value == u"1" || value == u"-1";
}

void TakeScales(const QXmlStreamAttributes& attributes, TCvnGarminResource& resource) {
    if (const auto high = DoubleOf(attributes, "MAXSCALE")) {
        resource.ScaleRangeOn = true;
        resource.MaxScale = *high;
    }
    if (const auto low = DoubleOf(attributes, "MINSCALE")) resource.MinScale = *low;
}

TCvnGarminResource DefaultResource(TImgKind kind) {
    TCvnGarminResource resource;
    resource.Kind = kind;
    if (kind == TImgKind::Line) {
        resource.LabelPosition = 1;
        resource.OpaqueBackground = false;
        resource.Box = false;
    } else if (kind == TImgKind::Point) {
        resource.LabelPosition = 1;
    }
    return resource;
}

TCvnGarminResource ReadResource(ByteReader& in, TImgKind kind) {
    TCvnGarminResource resource = DefaultResource(kind);
    if (ByteReader common = ReadSizedBlock(in); !common.AtEnd() && common.U32() == FormatVersion) {
        resource.Code = common.I32();
        common.I32();
        resource.ScaleRangeOn = common.Bool();
        resource.MaxScale = common.F64();
        resource.MinScale = common.F64();
    }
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
        resource.Radius = std::clamp(block.I32(), 0, 100);
        resource.IconFileName = block.Text32();
        if (const std::uint32_t size = block.U32()) resource.Icon = WithColorKey(QImage::fromData(block.Bytes(size)));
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

void TCvnGarminResources::Clear() {
    codes_.clear();
    styles_.clear();
    resources_.clear();
    Name.clear();
    tablesBuilt_ = false;
}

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

void TCvnGarminResources::BuildCodeList() {
    tablesBuilt_ = false;
    for (const auto& [type, name] : AreaCodes) codes_.push_back({TImgKind::Area, type, 0, true, name});
    for (const auto& [type, name] : LineCodes) codes_.push_back({TImgKind::Line, type, 0, true, name});
    const auto addPoint = [this](int type, int subtype) {
        codes_.push_back({TImgKind::Point, type, subtype, true, PointName(type, subtype)});
    };
    for (const int type : PointTypesOfSubtypeZero) addPoint(type, 0);
    for (const auto& [type, last] : PointRanges) {
        for (int subtype = type == 0x1C || type == 0x2A || type == 0x2B || type == 0x2F || type == 0x30 ||
                                   type == 0x59 || type >= 0x64
                               ? 0
                               : 1;
             subtype <= last; ++subtype)
            addPoint(type, subtype);
    }
    addPoint(0x1D, 1);
    for (const int type : PointTypesOfAllSubtypes) {
        for (int subtype = 0; subtype < 32; ++subtype) addPoint(type, subtype);
    }
    Sort();
}

void TCvnGarminResources::Sort() {
    std::ranges::stable_sort(codes_, {}, [](const TCvnGarminCodeInfo& c) { return std::pair(int(c.Kind), c.Code()); });
    std::ranges::stable_sort(resources_, {},
                             [](const TCvnGarminResource& r) { return std::pair(int(r.Kind), r.Code); });
    tablesBuilt_ = false;
}

void TCvnGarminResources::BuildTables() const {
    for (auto& table : tables_) table.assign(65536, -1);
    for (std::size_t i = 0; i < codes_.size(); ++i) {
        const int kind = int(codes_[i].Kind);
        if (kind >= 0 && kind <= 2) tables_[kind][codes_[i].Code() & 0xFFFF] = int(i);
    }
    tablesBuilt_ = true;
}

const TCvnGarminCodeInfo* TCvnGarminResources::FindCodeInfo(TImgKind kind, int code) const {
    if (!tablesBuilt_) BuildTables();
    if (code < 0 || code > 0xFFFF) return nullptr;
    const int index = tables_[int(kind)][code];
    return index < 0 ? nullptr : &codes_[index];
}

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
        if (const TCvnGarminResource* resource = FindResource(kind, code & 0xFF00)) return resource;
    }
    return FindResource(kind, 0);
}

int TCvnGarminResources::AreaPriority(int code) const {
    const TCvnGarminCodeInfo* info = FindCodeInfo(TImgKind::Area, code);
    return info ? info->Priority : 255;
}

int TCvnGarminResources::LinePriority(int code) const {
    const TCvnGarminCodeInfo* info = FindCodeInfo(TImgKind::Line, code);
    return info ? info->Priority : 255;
}

int TCvnGarminResources::AddStyle(const TCvnGarminStyle& style) {
    if (const auto found = std::ranges::find(styles_, style); found != styles_.end()) {
        return int(found - styles_.begin());
    }
    styles_.push_back(style);
    return int(styles_.size()) - 1;
}

const TCvnGarminStyle* TCvnGarminResources::GetStyle(int index) const {
    return index >= 0 && index < int(styles_.size()) ? &styles_[index] : nullptr;
}

void TCvnGarminResources::AddResource(TCvnGarminResource resource) {
    resources_.push_back(std::move(resource));
    Sort();
}

void TCvnGarminResources::SetVisible(const TCvnGarminCodeInfo& entry, bool visible) {
    for (TCvnGarminCodeInfo& info : codes_) {
        if (&info == &entry) info.Visible = visible;
    }
}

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
    if (file.AtEnd()) return;
    if (file.U32() != FormatVersion)
        throw EGarminImg(Translate("Img.StyleVersion", "The display styles are of an unknown version."));
    TCvnGarminResources loaded = *this;
    loaded.styles_.clear();
    loaded.resources_.clear();
    loaded.Background = file.U32();
    const std::uint32_t codeCount = file.CheckCount(file.U32(), 4);
    for (std::uint32_t i = 0; i < codeCount; ++i) {
        ByteReader record = ReadSizedBlock(file);
        if (record.AtEnd()) continue;
        TCvnGarminCodeInfo info;
        info.Kind = static_cast<TImgKind>(std::clamp<std::int32_t>(record.I32(), 0, 2));
        info.Type = record.U8();
        info.Subtype = record.U8();
        info.Visible = record.Bool();
        info.Name = record.Text32();
        if (!record.AtEnd()) info.Priority = record.U8();
        loaded.MergeCodeInfo(info);
    }
    const std::uint32_t styleCount = file.CheckCount(file.U32(), 4);
    for (std::uint32_t i = 0; i < styleCount; ++i) {
        const std::uint32_t kind = file.U32();
        if (kind == 0) {
            TCvnPen pen;
            pen.LoadFromStream(file);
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
    loaded.Sort();
    loaded.AddDefaults();
    *this = std::move(loaded);
}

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
    ByteWriter out;
    SaveToStream(out);
    SaveFile(path, out.Data());
}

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
            info.Type &= 0xFF;
            info.Subtype &= 0xFF;
            if (const TCvnGarminCodeInfo* existing = loaded.FindCodeInfo(info.Kind, info.Code())) info = *existing;
            Take(attributes, "VISIBLE", info.Visible);
            if (attributes.hasAttribute("NAME")) info.Name = attributes.value("NAME").toString();
            Take(attributes, "PRIORITY", info.Priority);
            info.Priority = std::clamp(info.Priority, 0, 255);
            loaded.MergeCodeInfo(info);
            loaded.tablesBuilt_ = false;
            xml.skipCurrentElement();
        } else if (name == u"PEN") {
            TCvnPen pen;
            pen.LoadFromXml(attributes);
            loaded.styles_.push_back(pen);
            xml.skipCurrentElement();
        } else if (name == u"BRUSH") {
            TCvnBrush brush;
            const QString body = xml.readElementText(QXmlStreamReader::SkipChildElements);
            brush.LoadFromXml(attributes, body);
            loaded.styles_.push_back(brush);
        } else if (name == u"FONT") {
            TCvnVectorFont font;
            font.LoadFromXml(attributes);
            loaded.styles_.push_back(font);
            xml.skipCurrentElement();
        } else if (name == u"AREA" || name == u"LINE" || name == u"POINT") {
            const TImgKind kind = name == u"AREA" ? TImgKind::Area : name == u"LINE" ? TImgKind::Line : TImgKind::Point;
            TCvnGarminResource resource = DefaultResource(kind);
            Take(attributes, "CODE", resource.Code);
            TakeScales(attributes, resource);
            Take(attributes, "FONT", resource.FontIndex);
            Take(attributes, "DRAWFRAMES", resource.DrawFrames);
            Take(attributes, kind == TImgKind::Line ? "LINEPEN" : "PEN", resource.PenIndex);
            Take(attributes, "BRUSH", resource.BrushIndex);
            Take(attributes, "FRAMEPEN", resource.FramePenIndex);
            Take(attributes, "LABELPOSITION", resource.LabelPosition);
            Take(attributes, "POSITION", resource.LabelPosition);
            Take(attributes, "VERTEX", resource.VertexMode);
            Take(attributes, "OPAQUEBACKGROUND", resource.OpaqueBackground);
            Take(attributes, "BOX", resource.Box);
            Take(attributes, "RADIUS", resource.Radius);
            resource.Radius = std::clamp(resource.Radius, 0, 100);
            if (attributes.hasAttribute("BITMAP")) resource.IconFileName = attributes.value("BITMAP").toString();
            const QString body = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            if (!body.isEmpty()) {
                ByteReader block(QByteArray::fromBase64(body.toLatin1()));
                if (block.Remaining() >= 4) {
                    if (const std::uint32_t size = block.U32(); size > 0 && size <= block.Remaining())
                        resource.Icon = WithColorKey(QImage::fromData(block.Bytes(size)));
                }
            }
            loaded.resources_.push_back(std::move(resource));
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        throw EGarminImg(
            Format(Translate("Img.BadStyles", "The display styles cannot be read: %s"), xml.errorString()));
    }
    loaded.Sort();
    loaded.AddDefaults();
    *this = std::move(loaded);
}

void TCvnGarminResources::LoadFromFile(const QString& path) {
    const QByteArray bytes = ReadWholeFile(path);
    if (HasExtension(path, ".cgr")) {
        ByteReader in(bytes);
        LoadFromStream(in);
    } else {
        LoadFromXml(DecodeTextFile(bytes));
    }
    if (Name.isEmpty()) Name = BaseNameOf(path);
}

bool LoadBitmapFile(TCvnGarminResource& resource, const QString& path) {
    QImage picture(path);
    if (picture.isNull()) return false;
    resource.IconFileName = path;
    resource.Icon = WithColorKey(picture.convertToFormat(QImage::Format_ARGB32));
    return true;
}

const QString& DefaultImgStylesXml() {
    static const QString text = [] {
        QFile file(":/img/styles.xml");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}
