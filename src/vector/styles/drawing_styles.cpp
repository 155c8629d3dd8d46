/*
 * Reads pens, brushes and fonts from binary blocks or XML attributes and turns them into the Qt
 * objects that a projection draws with. Loading overwrites just what the source supplies, so
 * defaults or earlier values show through. Range checks come partly at loading and partly in the
 * For methods, which also apply opacity, the projection's ink and its symbol scale. The stored
 * values stay unscaled and uninked, and one style can serve several projections.
 */
#include "vector/styles/drawing_styles.h"

#include <QFontDatabase>
#include <QPainter>
#include <QXmlStreamReader>

#include "core/text/encodings.h"
#include "mapview/paint/map_projection.h"
#include "platform/numbers.h"

namespace {

constexpr std::uint32_t BlockVersion = 101;
constexpr int HatchSize = 8;
constexpr double LargestSize = 500;

// Takes the whole block off the outer reader before looking at the version, so a block that is
// refused still leaves that reader at whatever follows it.
std::optional<ByteReader> ReadStyleBlock(ByteReader& in) {
    ByteReader block = ReadSizedBlock(in);
    if (block.AtEnd() || block.U32() != BlockVersion) return std::nullopt;
    return block;
}

// The alpha is worked out before Ink, whose result may carry another one, and is put back
// afterwards. Alpha 128 at opacity 127 gives 128 * 127 / 255, about 64.
QColor Thinned(QColor color, int opacity, const TMapProjection& projection) {
    const int alpha = Round(color.alpha() * opacity / 255.0);
    color = projection.Ink(color);
    color.setAlpha(std::clamp(alpha, 0, 255));
    return color;
}

// A size from a file may be any bit pattern: NaN and infinity become 1, negative sizes 0, and
// larger ones 500.
double SaneSize(float pixels) {
    return std::isfinite(pixels) ? std::clamp<double>(pixels, 0, LargestSize) : 1;
}

// Parsed in 64 bits because opaque black may be written as 4278190080 or as -16777216. Both narrow
// to the same ARGB value. An attribute that does not parse leaves the colour alone.
void Take(const QXmlStreamAttributes& attributes, const char* name, QColor& color) {
    if (const auto argb = ParseInt64(attributes.value(name))) color = QColor::fromRgba(*argb);
}

// A number beyond 500 either way, or NaN, is dropped and the old value kept, not clamped. For an
// int member the fraction is cut off: 2.7 gives 2.
template <class Number>
void Take(const QXmlStreamAttributes& attributes, const char* name, Number& number) {
    const auto value = ParseDouble(attributes.value(name));
    if (value && std::abs(*value) <= LargestSize) number = static_cast<Number>(*value);
}

QImage HatchTile(int style, const QColor& lines, const QColor& ground) {
    constexpr Qt::BrushStyle Patterns[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                           Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    QImage tile(HatchSize, HatchSize, QImage::Format_ARGB32_Premultiplied);
    tile.fill(ground);
    // The painter is a temporary that ends with this statement, so it has let go of the tile
    // before the tile is returned.
    QPainter(&tile).fillRect(tile.rect(), QBrush(lines, Patterns[std::clamp(style, 0, 5)]));
    return tile;
}

template <class Change>
QImage Recoloured(const QImage& picture, Change change) {
    // ARGB32 gives one QRgb per pixel, not premultiplied and without padding at the row ends, so
    // the bits can be walked as one span. The caller's picture is not changed.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    const std::span pixels(reinterpret_cast<QRgb*>(result.bits()), result.sizeInBytes() / sizeof(QRgb));
    std::ranges::transform(pixels, pixels.begin(), change);
    return result;
}

/// `family` where it is installed, else `LabelFontFallback`; empty, for the program's own font, stays empty.
QString InstalledFamilyOrFallback(const QString& family) {
    return family.isEmpty() || QFontDatabase::hasFamily(family) ? family : LabelFontFallback;
}

}  // namespace

ByteReader ReadSizedBlock(ByteReader& in) {
    return in.Slice(in.U32());
}

void TCvnPen::LoadFromStream(ByteReader& in) {
    Opacity = 255;
    // The braces evaluate from left to right, which is the order of the fields in the block:
    // colour, width, dash. Opacity is not named and takes its default of 255.
    if (auto block = ReadStyleBlock(in)) *this = {QColor::fromRgba(block->U32()), block->F32(), block->I32()};
}

void TCvnPen::LoadFromXml(const QXmlStreamAttributes& attributes) {
    Opacity = 255;
    Take(attributes, "COLOR", Color);
    Take(attributes, "WIDTH", Width);
    Take(attributes, "DASH", DashStyle);
}

// DashStyle counts from 0 and Qt's styles from SolidLine, which is 1, so 3 becomes 4, DashDotLine.
// A fully transparent colour gives no pen at all.
QPen TCvnPen::For(const TMapProjection& projection) const {
    if (Color.alpha() == 0) return Qt::NoPen;
    const auto dashes = static_cast<Qt::PenStyle>(Qt::SolidLine + std::clamp(DashStyle, 0, 4));
    return QPen(Thinned(Color, Opacity, projection), SaneSize(Width) * projection.SymbolScale(), dashes, Qt::FlatCap,
                Qt::RoundJoin);
}

void TCvnBrush::LoadFromStream(ByteReader& in) {
    auto block = ReadStyleBlock(in);
    if (!block) return;
    Opacity = 255;
    Color = QColor::fromRgba(block->U32());
    HatchColor = QColor::fromRgba(block->U32());
    HatchStyle = block->I32();
    // Just the low byte holds the style. The picture's length and bytes are read for a texture
    // alone; with another style an earlier texture is dropped.
    Style = static_cast<TBrushStyle>(block->U32() & 0xFF);
    ImageFile = block->Text32();
    Texture = Style == TBrushStyle::Texture ? QImage::fromData(block->Bytes(block->U32()), "PNG") : QImage();
}

void TCvnBrush::LoadFromXml(const QXmlStreamAttributes& attributes, const QString& text) {
    Opacity = 255;
    Take(attributes, "COLOR", Color);
    Take(attributes, "HATCHCOLOR", HatchColor);
    if (const auto style = ParseInt(attributes.value("TYPE"))) Style = static_cast<TBrushStyle>(*style);
    if (attributes.hasAttribute("IMAGEFILE")) ImageFile = attributes.value("IMAGEFILE").toString();
    if (!text.trimmed().isEmpty()) Texture = QImage::fromData(Base64DecodeText(text), "PNG");
}

// A texture style without a picture, or a style number outside the enum, falls through to the
// plain colour. The hatch tile is painted on the inked colour, and the transform scales tiles and
// textures along with the symbols.
QBrush TCvnBrush::For(const TMapProjection& projection) const {
    QBrush brush(Thinned(Color, Opacity, projection));
    if (Style == TBrushStyle::Hatched) {
        brush.setTextureImage(HatchTile(HatchStyle, Thinned(HatchColor, Opacity, projection), brush.color()));
    } else if (Style == TBrushStyle::Texture && !Texture.isNull()) {
        brush.setTextureImage(InkedImage(Texture, projection));
    }
    brush.setTransform(QTransform::fromScale(projection.SymbolScale(), projection.SymbolScale()));
    return brush;
}

void TCvnVectorFont::LoadFromStream(ByteReader& in) {
    Opacity = 255;
    auto block = ReadStyleBlock(in);
    if (!block) return;
    Name = block->Text32();
    Color = QColor::fromRgba(block->U32());
    Size = block->F32();
    Style = block->I32();
}

void TCvnVectorFont::LoadFromXml(const QXmlStreamAttributes& attributes) {
    Opacity = 255;
    Take(attributes, "COLOR", Color);
    Take(attributes, "SIZE", Size);
    Take(attributes, "STYLE", Style);
    if (attributes.hasAttribute("NAME")) Name = attributes.value("NAME").toString();
}

QFont TCvnVectorFont::For(const TMapProjection& projection) const {
    const QString family = InstalledFamilyOrFallback(Name);
    QFont font = family.isEmpty() ? QFont() : QFont(family);
    // Qt takes no pixel size below 1, so small sizes and scales stop there.
    font.setPixelSize(std::max(Round(SaneSize(Size) * projection.SymbolScale()), 1));
    font.setBold(Style & 1);
    font.setItalic(Style & 2);
    font.setUnderline(Style & 4);
    font.setStrikeOut(Style & 8);
    return font;
}

void TCvnVectorFont::Select(QPainter& painter, const TMapProjection& projection) const {
    painter.setFont(For(projection));
    painter.setPen(Thinned(Color, Opacity, projection));
}

QImage InkedImage(const QImage& picture, const TMapProjection& projection) {
    // White stands for the whole palette here: a projection that leaves it white gets the picture
    // back without a pass over its pixels.
    if (projection.Ink(Qt::white) == Qt::white) return picture;
    return Recoloured(picture, [&](QRgb pixel) { return Thinned(QColor::fromRgba(pixel), 255, projection).rgba(); });
}

QImage WithColorKey(const QImage& picture) {
    if (picture.isNull()) return picture;
    // A null picture has no pixel to read, hence the return above. The key is compared with its
    // alpha, so a pixel of the same colour but another alpha stays.
    const QRgb key = picture.pixel(0, picture.height() - 1);
    return Recoloured(picture, [key](QRgb pixel) { return pixel == key ? 0 : pixel; });
}
