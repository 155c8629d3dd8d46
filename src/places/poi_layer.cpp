#include "places/poi_layer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "mapview/paint/map_painting.h"

void TCvnScreenPoiList::Add(const TCvnPOI* poi, int x, int y) {
    entries_.push_back({poi, x, y, 0});
}

const TScreenPoi& TCvnScreenPoiList::GetItem(int index) const {
    if (index < 0 || index >= Count()) throw ECvnPOIScreenList();
    return entries_[index];
}

void TCvnScreenPoiList::SortByDistance(int x, int y) {
    if (entries_.size() < 2) {
        for (TScreenPoi& entry : entries_)
            entry.SquaredDistance = (entry.X - x) * (entry.X - x) + (entry.Y - y) * (entry.Y - y);
        return;
    }
    for (TScreenPoi& entry : entries_) {
        const qint64 dx = entry.X - x;
        const qint64 dy = entry.Y - y;
        entry.SquaredDistance = static_cast<qint32>(std::min<qint64>(dx * dx + dy * dy, INT32_MAX));
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TScreenPoi& a, const TScreenPoi& b) { return a.SquaredDistance < b.SquaredDistance; });
}

struct TPoiLayer::TContext {
    QPainter& Painter;
    /// The kept buffer when drawing into it, whose origin is that of the viewport.
    QImage* Buffer;
    const TMapProjection& Projection;
    TCvnScreenPoiList* List;
    QPointF Origin;
    /// Only the view's own drawing frees the cells that it no longer shows: the screen list points into the cells
    /// that the view shows, and a page or a picture of another area leaves them to it.
    TCvnPoiGroup::TCellsOutside CellsOutside = TCvnPoiGroup::TCellsOutside::Freed;
    int Width = 0;
    int Height = 0;
    int Columns = 0;
    std::vector<bool> Taken;
    TLatLongBox Box;
    double Scale = 0;
    /// The symbols and labels of the frame in drawing order, laid down band by band at the end.
    std::vector<TSprite> Sprites;
    /// Images that only this frame draws, such as a symbol chosen by an attribute.
    std::deque<QImage> Owned;
    /// The groups drawn in this frame, with their inks and images; a frame draws few groups.
    std::vector<std::pair<const TCvnPoiGroup*, TGroupStyle>> Styles;
    bool Queued = false;
};

TPoiLayer::TPoiLayer(TPoiLookup& lookup) : TMapLayer(TLayerOrder::Places), lookup_(lookup) {
    labels_.reserve(2 * MaximumLabels);
    connect(&lookup_, &TPoiLookup::FreeingPois, this, [this] {
        const std::lock_guard lock(screen_.Lock());
        screen_.Clear();
        symbols_.clear();
        chosenSymbols_.clear();
        fonts_.clear();
        ForgetLabels();
        collected_.clear();
        circles_.clear();
        buffer_ = {};
        lastCorners_.fill(InvalidLatLong);
    });
    connect(&lookup_, &TPoiLookup::RedrawRequest, this, [this] {
        Discard();
        emit OnChange();
    });
}

void TPoiLayer::Discard() {
    spare_ = std::move(buffer_);
    buffer_ = {};
    lastCorners_.fill(InvalidLatLong);
}

std::array<TLatLong, 4> TPoiLayer::CornersOf(const TMapProjection& projection) {
    const QRectF viewport = projection.Viewport();
    const QPointF points[] = {viewport.topLeft(), viewport.topRight(), viewport.bottomLeft(), viewport.bottomRight()};
    std::array<TLatLong, 4> corners;
    for (int i = 0; i < 4; ++i) corners[i] = projection.ToLatLon(points[i]).value_or(InvalidLatLong);
    return corners;
}

bool TPoiLayer::SameCorners(const std::array<TLatLong, 4>& one, const std::array<TLatLong, 4>& other) {
    for (int i = 0; i < 4; ++i) {
        if (!IsValidLatLong(one[i]) || !(std::abs(one[i].Latitude - other[i].Latitude) < 1e-6) ||
            !(std::abs(one[i].Longitude - other[i].Longitude) < 1e-6)) {
            return false;
        }
    }
    return true;
}

bool TPoiLayer::BufferValid(const TMapProjection& projection) const {
    const QRectF viewport = projection.Viewport();
    if (buffer_.isNull() || buffer_.size() != viewport.size().toSize()) return false;
    return SameCorners(CornersOf(projection), corners_);
}

void TPoiLayer::Paint(QPainter& painter, const TMapProjection& projection) {
    bool plotted = false;
    for (int i = 0; i < lookup_.DatabaseCount(); ++i) plotted = plotted || lookup_.PlotMode(i) != TPoiPlotMode::None;
    if (!plotted) {
        const std::lock_guard lock(screen_.Lock());
        screen_.Clear();
        return;
    }
    if (projection.Medium() != TMapMedium::Screen) {
        // Paper and pictures are drawn once, at their own resolution.
        Draw(painter, nullptr, projection, nullptr);
        return;
    }
    const QRectF viewport = projection.Viewport();
    if (!BufferValid(projection)) {
        const QSize size = viewport.size().toSize();
        if (size.isEmpty()) return;
        // While the view moves, a buffer of its size would be cleared and laid down in every frame for nothing, so
        // the places go straight onto the device until a frame shows the same view as the one before.
        const std::array<TLatLong, 4> corners = CornersOf(projection);
        if (!SameCorners(corners, lastCorners_)) {
            lastCorners_ = corners;
            spare_ = std::move(buffer_);
            buffer_ = {};
            const TPainterState state(painter);
            const std::lock_guard lock(screen_.Lock());
            screen_.Clear();
            Draw(painter, nullptr, projection, &screen_);
            return;
        }
        // The buffer of the last frame is reused: a new one costs its pages on every frame.
        if (spare_.isNull()) spare_ = std::move(buffer_);
        if (spare_.size() != size || spare_.format() != QImage::Format_ARGB32_Premultiplied)
            spare_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        buffer_ = std::move(spare_);
        spare_ = {};
        buffer_.fill(Qt::transparent);
        corners_ = corners;
        QPainter target(&buffer_);
        target.translate(-viewport.topLeft());
        // The list is that of the last frame, which showed the same places.
        Draw(target, &buffer_, projection, nullptr);
    }
    painter.drawImage(viewport.topLeft(), buffer_);
}

void TPoiLayer::Draw(QPainter& painter, QImage* buffer, const TMapProjection& projection, TCvnScreenPoiList* list) {
    const QRectF viewport = projection.Viewport();
    TContext context{painter, buffer, projection, list, viewport.topLeft()};
    if (projection.Medium() != TMapMedium::Screen) context.CellsOutside = TCvnPoiGroup::TCellsOutside::Kept;
    context.Width = static_cast<int>(viewport.width());
    context.Height = static_cast<int>(viewport.height());
    context.Columns = context.Width / CellWidth + 1;
    const std::size_t cells = static_cast<std::size_t>(context.Columns) * (context.Height / CellHeight + 1);
    // The lists of the last frame lend their room, which a frame of about as many places needs again.
    context.Sprites = std::move(sprites_);
    context.Sprites.clear();
    context.Box = projection.VisibleBox();
    context.Scale = projection.ScaleForSymbols();
    // The sprites of a frame point into the stores, so they are emptied only between frames.
    if (labels_.size() >= MaximumLabels) ForgetLabels();
    // The rows of the frame can be fetched ahead only on a raster device moved by whole pixels; elsewhere, as on
    // paper, each sprite is drawn at once.
    const QTransform transform = painter.deviceTransform();
    context.Queued = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                     transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx()) &&
                     transform.dy() == std::round(transform.dy());
    painter.setRenderHint(QPainter::TextAntialiasing, false);

    // The result list and each database are drawn each on a clear collision grid, so that one of them never hides
    // the places of another; the selected result is drawn over them by every such drawing.
    bool drawn = false;
    if (lookup_.PlotsShownResults() && !lookup_.ShownResults().empty()) {
        context.Taken.assign(cells, false);
        drawn = true;
        for (const TCvnPOI* poi : lookup_.ShownResults()) {
            if (PointInLatLongBox(poi->Location, context.Box)) PlotPoi(context, *poi);
        }
    }
    for (int i = 0; i < lookup_.DatabaseCount(); ++i) {
        if (lookup_.PlotMode(i) != TPoiPlotMode::All) continue;
        context.Taken.assign(cells, false);
        drawn = true;
        try {
            DrawDatabase(context, *lookup_.GetDatabase(i));
        } catch (const std::exception&) {
            // Only this database is left out; what the others drew stays.
        }
    }
    if (const TCvnPOI* selected = lookup_.Selected(); selected && drawn) {
        if (const auto point = projection.ToDevice(selected->Location)) DrawPoi(context, *selected, point->toPoint());
    }
    DrawSprites(context);
    scribe_.reset();
}

void TPoiLayer::DrawSprites(TContext& context) {
    // Thousands of small images land all over the frame, and each of them waits for its rows of the frame, and for
    // its own pixels, to come from memory. Both are asked for a few sprites ahead, so that they arrive while the
    // painter blends the ones before; the painter itself still draws every pixel.
    const QPaintDevice* device = context.Painter.paintEngine()->paintDevice();
    const QImage* frame =
        device && device->devType() == QInternal::Image ? static_cast<const QImage*>(device) : nullptr;
    const QTransform transform = context.Painter.deviceTransform();
    const QPoint shift(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
    const auto prefetch = [&](const QPoint& at, const QSize& size) {
        if (!frame || frame->depth() != 32) return;
        const QRect rows = QRect(at + shift, size).intersected(frame->rect());
        const uchar* bits = frame->constBits();
        const qsizetype stride = frame->bytesPerLine();
        for (int y = rows.top(); y <= rows.bottom(); ++y) {
            const uchar* line = bits + y * stride + rows.left() * 4;
            for (int x = 0; x < rows.width() * 4; x += 64) __builtin_prefetch(line + x, 1);
            __builtin_prefetch(line + rows.width() * 4 - 1, 1);
        }
    };
    const std::size_t count = context.Sprites.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + SpritesAhead < count) {
            const TSprite& ahead = context.Sprites[i + SpritesAhead];
            prefetch(ahead.At, ahead.Size);
            __builtin_prefetch(ahead.Pixels.Header, 0);
            for (qsizetype at = 0; at < ahead.Pixels.Bytes; at += 64) __builtin_prefetch(ahead.Pixels.Bits + at, 0);
        }
        const TSprite& sprite = context.Sprites[i];
        context.Painter.drawImage(sprite.At, *sprite.Image);
    }
    context.Sprites.clear();
    sprites_ = std::move(context.Sprites);
    context.Owned.clear();
}

void TPoiLayer::DrawDatabase(TContext& context, TCvnPointsOfInterest& database) {
    std::vector<TCvnPoiGroup*> groups;
    qint64 count = 0;
    for (int g = 0; g < database.GroupCount(); ++g) {
        TCvnPoiGroup* group = database.GetGroup(g);
        if (!group->DrawnAtScale(context.Scale)) continue;
        groups.push_back(group);
        count += group->CountInBox(context.Box);
    }
    if (count > PoiQueryLimit) throw ECvnPOILoadLimit();
    for (TCvnPoiGroup* group : groups) {
        collected_.clear();
        try {
            group->CollectInBox(context.Box, collected_, context.CellsOutside);
        } catch (const std::exception&) {
            // A cell that cannot be read leaves out its own places only; the rest of the group was still collected.
        }
        for (const TCvnPOI* poi : collected_) {
            if (PointInLatLongBox(poi->Location, context.Box)) PlotPoi(context, *poi);
        }
    }
}

void TPoiLayer::PlotPoi(TContext& context, const TCvnPOI& poi) {
    const std::optional<QPointF> device = context.Projection.ToDevice(poi.Location);
    if (!device) return;
    const QPointF local = *device - context.Origin;
    const int x = static_cast<int>(std::floor(local.x()));
    const int y = static_cast<int>(std::floor(local.y()));
    if (x < 0 || y < 0 || x >= context.Width || y >= context.Height) return;
    if (context.List) context.List->Add(&poi, static_cast<int>(device->x()), static_cast<int>(device->y()));
    const std::size_t cell = static_cast<std::size_t>(y / CellHeight) * context.Columns + x / CellWidth;
    if (context.Taken[cell]) return;
    context.Taken[cell] = true;
    try {
        DrawPoi(context, poi, device->toPoint());
    } catch (const std::exception&) {
        // One place that cannot be drawn does not stop the others.
    }
}

const TPoiLayer::TLabelFont& TPoiLayer::Font(const TCvnPoiGroup& group) {
    auto found = fonts_.find(&group);
    if (found != fonts_.end()) return found->second;
    // A family that is not installed gives way to the one that such files were made with.
    QFont font(QFontDatabase::hasFamily(group.FontName) ? group.FontName : QString("Times New Roman"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(group.FontSize))));
    font.setBold(group.FontStyle & 1);
    font.setItalic(group.FontStyle & 2);
    font.setUnderline(group.FontStyle & 4);
    font.setStrikeOut(group.FontStyle & 8);
    // Labels are written one bit a pixel, fitted to the pixel grid.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return fonts_.emplace(&group, TLabelFont{font, QFontMetrics(font)}).first->second;
}

const QImage& TPoiLayer::Circle(const TCvnPoiGroup& group, QRgb color) {
    const auto found = circles_.find({&group, color});
    if (found != circles_.end()) return found->second;
    // Drawn once: the outline of radius r about the centre of an image of odd size.
    const int r = std::clamp(group.CircleRadius, 0, 200);
    const int pen = std::clamp(group.CirclePenWidth, 0, 50);
    const int side = 2 * (r + pen / 2 + 1) + 1;
    QImage circle(side, side, QImage::Format_ARGB32_Premultiplied);
    circle.fill(Qt::transparent);
    {
        QPainter painter(&circle);
        painter.setPen(QPen(QColor::fromRgba(color), pen));
        painter.drawEllipse(QRect(side / 2 - r, side / 2 - r, 2 * r, 2 * r));
    }
    return circles_.emplace(std::pair(&group, color), std::move(circle)).first->second;
}

namespace {

/// The symbol with the colour of its bottom-left pixel made transparent.
QImage KeyedSymbol(const QImage& picture) {
    QImage symbol = picture.convertToFormat(QImage::Format_ARGB32);
    if (!symbol.isNull()) {
        const QRgb clear = symbol.pixel(0, symbol.height() - 1);
        for (int y = 0; y < symbol.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(symbol.scanLine(y));
            for (int x = 0; x < symbol.width(); ++x) {
                if (line[x] == clear) line[x] = 0;
            }
        }
    }
    return symbol.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

const QImage& TPoiLayer::Symbol(const TCvnPoiGroup& group) {
    auto found = symbols_.find(&group);
    if (found != symbols_.end()) return found->second;
    return symbols_.emplace(&group, KeyedSymbol(group.Icon)).first->second;
}

const TPoiLayer::TGroupStyle& TPoiLayer::Style(TContext& context, const TCvnPoiGroup& group) {
    for (const auto& [known, style] : context.Styles) {
        if (known == &group) return style;
    }
    const TMapProjection& projection = context.Projection;
    TGroupStyle style;
    style.Symbol = &Symbol(group);
    style.Circle = &Circle(group, projection.Ink(QColor::fromRgba(group.CircleColor)).rgba());
    style.CircleSize = style.Circle->size();
    style.HasIcon = !group.Icon.isNull();
    style.IconSize = group.Icon.size();
    style.Font = &Font(group);
    style.Text = projection.Ink(QColor::fromRgba(group.TextColor)).rgba();
    style.Halo = group.LabelStyle == 3 ? projection.Ink(QColor::fromRgba(group.HaloColor)).rgba() : 0;
    style.ChoosesSymbols = std::ranges::any_of(group.Attributes, [](const TPoiAttributeInfo& info) {
        return !info.ImageLookup.empty() && !info.ImageLookupSwitch.isEmpty();
    });
    return context.Styles.emplace_back(&group, style).second;
}

void TPoiLayer::DrawPoi(TContext& context, const TCvnPOI& poi, const QPoint& point) {
    const TCvnPoiGroup* group = poi.Group;
    if (!group || !group->DrawnAtScale(context.Scale)) return;
    const TGroupStyle& style = Style(context, *group);
    const int x = point.x();
    const int y = point.y();
    const QImage* symbol = style.Symbol;
    for (int i = 0; style.ChoosesSymbols && i < poi.AttributeCount(); ++i) {
        const QImage chosen = poi.GetAttributeImage(i);
        if (chosen.isNull()) continue;
        auto keyed = chosenSymbols_.find(chosen.cacheKey());
        if (keyed == chosenSymbols_.end()) keyed = chosenSymbols_.emplace(chosen.cacheKey(), KeyedSymbol(chosen)).first;
        symbol = &keyed->second;
    }
    const int iw = style.IconSize.width();
    const int ih = style.IconSize.height();
    const int r = group->CircleRadius;
    const bool icon = style.HasIcon;
    if (icon) {
        DrawImage(context, QPoint(x - iw / 2, y - ih / 2), *symbol, symbol->size());
    } else if (group->LabelPlacement != 4) {
        const QSize side = style.CircleSize;
        DrawImage(context, QPoint(x - side.width() / 2, y - side.height() / 2), *style.Circle, side);
    }
    if (poi.Name.isEmpty()) return;
    const TLabelView& label = Label(poi.Name, *style.Font, style.Text, style.Halo);
    const int w = label.TextSize.width();
    const int h = label.TextSize.height();
    const int hw = static_cast<int>(std::lround(w / 2.0));
    const int hh = static_cast<int>(std::lround(h / 2.0));
    QPoint corner(x - hw, y - hh);
    switch (group->LabelPlacement) {
        case 0: corner = icon ? QPoint(x - hw, y - h - (ih / 2 + 2)) : QPoint(x - hw, y - h - 1); break;
        case 1: corner = icon ? QPoint(x + iw / 2 + 2, y - hh) : QPoint(x + r + 1, y - hh); break;
        case 2: corner = icon ? QPoint(x - hw, y + ih / 2 + 2) : QPoint(x - hw, y + r + 1); break;
        case 3: corner = icon ? QPoint(x - w - (iw / 2 + 2), y - hh) : QPoint(x - 1 - w, y - hh); break;
        default: break;
    }
    // The label has a margin of a pixel for the halo.
    DrawImage(context, corner - QPoint(1, 1) + label.Offset, *label.Image, label.ImageSize, label.Pixels);
}

void TPoiLayer::DrawImage(TContext& context, const QPoint& at, const QImage& image, const QSize& size) {
    // Symbols and circles are few and drawn over and over, so reading them here costs no wait.
    if (!size.isEmpty()) DrawImage(context, at, image, size, context.Queued ? PixelsOf(image) : TPixels{});
}

void TPoiLayer::DrawImage(TContext& context, const QPoint& at, const QImage& image, const QSize& size,
                          const TPixels& pixels) {
    if (size.isEmpty()) return;
    if (context.Queued) {
        context.Sprites.push_back({at, size, &image, pixels});
    } else {
        context.Painter.drawImage(at, image);
    }
}

TPoiLayer::TPixels TPoiLayer::PixelsOf(const QImage& image) {
    // A picture is its paint device and the address of its shared header, which is fetched ahead only: a prefetch
    // of any address is harmless.
    static_assert(sizeof(QImage) == sizeof(QPaintDevice) + sizeof(void*));
    const void* header = nullptr;
    std::memcpy(&header, reinterpret_cast<const char*>(&image) + sizeof(QPaintDevice), sizeof header);
    return {header, image.constBits(), image.sizeInBytes()};
}

const std::vector<QRgb>& TPoiLayer::Inks(QRgb text, QRgb halo) {
    const quint64 key = quint64(text) << 32 | halo;
    auto found = inks_.find(key);
    if (found != inks_.end()) return found->second;
    // A table takes 256 KiB; a frame seldom draws more than a few pairs of colours.
    if (inks_.size() >= MaximumInks) inks_.clear();
    // The pixel of a text alpha (high byte of the index) over a halo alpha (low byte): the text in its colour, over
    // the halo where the text leaves it room.
    std::vector<QRgb> inks(256 * 256);
    const int textAlpha = qAlpha(text);
    const int haloAlpha = qAlpha(halo);
    for (int a = 0; a < 256; ++a) {
        for (int s = 0; s < 256; ++s) {
            const int ta = a * textAlpha / 255;
            const int ha = s * haloAlpha / 255 * (255 - ta) / 255;
            const auto channel = [&](int t, int hc) { return (t * ta + hc * ha) / 255; };
            inks[a << 8 | s] = ta + ha == 0
                                   ? 0
                                   : qRgba(channel(qRed(text), qRed(halo)), channel(qGreen(text), qGreen(halo)),
                                           channel(qBlue(text), qBlue(halo)), ta + ha);
        }
    }
    return inks_.emplace(key, std::move(inks)).first->second;
}

const TPoiLayer::TLabelView& TPoiLayer::Label(const QString& name, const TLabelFont& font, QRgb text, QRgb halo) {
    // Most names come back with the very text they were made from, which the shortcut finds without reading it.
    const std::size_t mask = shortcuts_.size() - 1;
    std::size_t slot = ShortcutSlot(name.constData());
    for (;; slot = (slot + 1) & mask) {
        const TLabelShortcut& shortcut = shortcuts_[slot];
        if (!shortcut.Label.Image) break;
        if (shortcut.Name.constData() == name.constData() && shortcut.Name.size() == name.size() &&
            shortcut.Font == &font && shortcut.Text == text && shortcut.Halo == halo) {
            return shortcut.Label;
        }
    }
    const TLabelView& label = MakeLabel({name, &font, text, halo}).View;
    // The table is kept at most half full, so that a search soon meets an empty slot.
    if (2 * ++shortcutCount_ > shortcuts_.size()) {
        ClearShortcuts();
        slot = ShortcutSlot(name.constData());
        shortcutCount_ = 1;
    }
    shortcuts_[slot] = {name, &font, text, halo, label};
    return shortcuts_[slot].Label;
}

std::size_t TPoiLayer::ShortcutSlot(const void* text) const {
    // Fibonacci hashing: texts lie at aligned addresses, whose low bits say nothing.
    const quint64 spread = quint64(reinterpret_cast<quintptr>(text)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(spread >> 40) & (shortcuts_.size() - 1);
}

void TPoiLayer::ForgetLabels() {
    ClearShortcuts();
    labels_.clear();
}

void TPoiLayer::ClearShortcuts() {
    std::fill(shortcuts_.begin(), shortcuts_.end(), TLabelShortcut{});
    shortcutCount_ = 0;
}

const TPoiLayer::TLabel& TPoiLayer::MakeLabel(const TLabelKey& key) {
    const auto found = labels_.find(key);
    if (found != labels_.end()) return found->second;
    const QString& name = key.Name;
    const TLabelFont& font = *static_cast<const TLabelFont*>(key.Font);
    const QRgb text = key.Text;
    const QRgb halo = key.Halo;

    // One shaping of the name gives both its advance and its glyphs.
    QTextLayout layout(name, font.Font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const int w = static_cast<int>(std::lround(line.horizontalAdvance()));
    const int h = font.Metrics.height();
    const int width = w + 2;
    const int height = h + 2;
    // The text is drawn into one clear image that is kept for all labels, by a painter kept open on it for the
    // frame, since a painter costs much more to set up than the text costs to draw; the part drawn on is cleared
    // again after it was read.
    if (scratch_.width() < width || scratch_.height() < height) {
        scribe_.reset();
        scratch_ = QImage(std::max(width, 512), std::max(height, 64), QImage::Format_ARGB32_Premultiplied);
        scratch_.fill(Qt::transparent);
    }
    if (!scribe_) {
        scribe_ = std::make_unique<QPainter>(&scratch_);
        scribe_->setRenderHint(QPainter::TextAntialiasing, false);
        scribe_->setPen(Qt::white);
    }
    scribe_->setClipRect(QRect(0, 0, width, height));
    layout.draw(scribe_.get(), QPointF(1, 1 + font.Metrics.ascent() - line.ascent()));
    // The halo is the text's alpha spread by a pixel each way, under the text: the largest alpha of the three
    // pixels across, then of the three rows down.
    const std::size_t area = static_cast<std::size_t>(width) * height;
    std::vector<quint8>& alpha = textAlpha_;
    std::vector<quint8>& spread = haloAlpha_;
    alpha.resize(area);
    for (int y = 0; y < height; ++y) {
        auto* in = reinterpret_cast<QRgb*>(scratch_.scanLine(y));
        quint8* out = &alpha[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) out[x] = static_cast<quint8>(in[x] >> 24);
        std::fill_n(in, width, 0);
    }
    if (qAlpha(halo) != 0) {
        spread.resize(area);
        SpreadByAPixel(alpha, spread, width, height);
    } else {
        spread.assign(area, 0);
    }
    if (composed_.width() < width || composed_.height() < height)
        composed_ = QImage(std::max(width, 512), std::max(height, 64), QImage::Format_ARGB32_Premultiplied);
    const std::vector<QRgb>& inks = Inks(text, halo);
    // Only the rows and columns that hold ink are kept: the rest would be blended for nothing in every frame.
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(composed_.scanLine(y));
        const quint8* textRow = &alpha[static_cast<std::size_t>(y) * width];
        const quint8* haloRow = &spread[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) out[x] = inks[textRow[x] << 8 | haloRow[x]];
        int first = 0;
        while (first < width && out[first] == 0) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (out[last] == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    const QRect ink = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    TLabel& label = labels_.emplace(key, TLabel{right < 0 ? QImage() : composed_.copy(ink), {}}).first->second;
    // The view points at the stored image, which stays where it is while the store grows.
    label.View = {&label.Image, PixelsOf(label.Image), ink.size(), ink.topLeft(), QSize(w, h)};
    return label;
}

namespace {

/// out[x] = the largest of a[x], b[x] and c[x], sixteen at a time where the processor can.
void LargestOfThree(const quint8* a, const quint8* b, const quint8* c, quint8* out, int count) {
    int x = 0;
#ifdef __SSE2__
    for (; x + 16 <= count; x += 16) {
        const auto load = [x](const quint8* from) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_max_epu8(_mm_max_epu8(load(a), load(b)), load(c)));
    }
#endif
    for (; x < count; ++x) out[x] = std::max(std::max(a[x], b[x]), c[x]);
}

}  // namespace

void TPoiLayer::SpreadByAPixel(const std::vector<quint8>& alpha, std::vector<quint8>& spread, int width, int height) {
    // Across, then down; a pixel past the edge counts as the one at the edge.
    across_.resize(alpha.size());
    for (int y = 0; y < height; ++y) {
        const quint8* in = &alpha[static_cast<std::size_t>(y) * width];
        quint8* out = &across_[static_cast<std::size_t>(y) * width];
        if (width == 1) {
            out[0] = in[0];
            continue;
        }
        out[0] = std::max(in[0], in[1]);
        LargestOfThree(in, in + 1, in + 2, out + 1, width - 2);
        out[width - 1] = std::max(in[width - 2], in[width - 1]);
    }
    for (int y = 0; y < height; ++y) {
        const quint8* row = &across_[static_cast<std::size_t>(y) * width];
        const quint8* above = y > 0 ? row - width : row;
        const quint8* below = y + 1 < height ? row + width : row;
        LargestOfThree(above, row, below, &spread[static_cast<std::size_t>(y) * width], width);
    }
}

std::vector<const TCvnPOI*> TPoiLayer::PoisNear(const QPoint& point, int radius) {
    std::vector<const TCvnPOI*> near;
    const std::lock_guard lock(screen_.Lock());
    screen_.SortByDistance(point.x(), point.y());
    for (int i = 0; i < screen_.Count(); ++i) {
        const TScreenPoi& entry = screen_.GetItem(i);
        if (entry.SquaredDistance > radius * radius) break;
        near.push_back(entry.Poi);
    }
    return near;
}

QString TPoiLayer::HintAt(const QPoint& point, const TMapProjection&) {
    QStringList names;
    for (const TCvnPOI* poi : PoisNear(point)) {
        names.append(poi->Name);
        if (names.size() == 5) break;
    }
    return names.join('\n');
}
