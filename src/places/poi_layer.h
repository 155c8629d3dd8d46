#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "mapview/paint/map_layer.h"
#include "places/poi_lookup.h"

struct ECvnPOIScreenList : ECvnPOI {
    ECvnPOIScreenList() : ECvnPOI("List index out of bounds") {}
};

/// A place as it was drawn: device point and, after sorting, its squared distance from the point of the sort.
struct TScreenPoi {
    const TCvnPOI* Poi = nullptr;
    qint32 X = 0;
    qint32 Y = 0;
    qint32 SquaredDistance = 0;
};

/// Every place drawn in the last frame, for finding those under the mouse. Its entries are good until the next
/// frame, a new search or the removal of a database, and the layer empties it before any of these frees them.
class TCvnScreenPoiList {
public:
    void Add(const TCvnPOI* poi, int x, int y);
    /// Throws ECvnPOIScreenList outside 0 to count - 1.
    const TScreenPoi& GetItem(int index) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }
    void SortByDistance(int x, int y);
    std::mutex& Lock() { return lock_; }

private:
    std::vector<TScreenPoi> entries_;
    std::mutex lock_;
};

/// Draws the plotted databases and the shown results over the map: one symbol and label a 32 by 16 pixel cell, each
/// group only within its scales. The drawing is kept while the view stays where it is.
class TPoiLayer : public TMapLayer {
    Q_OBJECT
public:
    static constexpr int CellWidth = 32;
    static constexpr int CellHeight = 16;

    explicit TPoiLayer(TPoiLookup& lookup);

    void Paint(QPainter& painter, const TMapProjection& projection) override;
    QString HintAt(const QPoint& point, const TMapProjection& projection) override;

    /// The places drawn within the radius of a device point, the nearest first.
    std::vector<const TCvnPOI*> PoisNear(const QPoint& point, int radius = 8);
    /// Forgets the kept drawing, so that the next frame draws anew.
    void Discard();

private:
    struct TContext;
    struct TLabelFont {
        QFont Font;
        QFontMetrics Metrics;
    };
    /// What a group's places are drawn with in one frame.
    struct TGroupStyle {
        const QImage* Symbol = nullptr;
        const QImage* Circle = nullptr;
        QSize CircleSize;
        bool HasIcon = false;
        QSize IconSize;
        const TLabelFont* Font = nullptr;
        QRgb Text = 0;
        QRgb Halo = 0;
        /// Whether an attribute may give a place a symbol of its own.
        bool ChoosesSymbols = false;
    };
    /// Where a picture keeps its header and its pixels, taken while the picture is at hand, so that the frame can
    /// fetch both ahead without waiting to read the picture itself.
    struct TPixels {
        const void* Header = nullptr;
        const uchar* Bits = nullptr;
        qsizetype Bytes = 0;
    };
    static TPixels PixelsOf(const QImage& image);
    /// An image to lay down at a point; the image belongs to the layer's stores or to the frame.
    struct TSprite {
        QPoint At;
        QSize Size;
        const QImage* Image;
        TPixels Pixels;
    };
    static std::array<TLatLong, 4> CornersOf(const TMapProjection& projection);
    static bool SameCorners(const std::array<TLatLong, 4>& one, const std::array<TLatLong, 4>& other);
    bool BufferValid(const TMapProjection& projection) const;
    void Draw(QPainter& painter, QImage* buffer, const TMapProjection& projection, TCvnScreenPoiList* list);
    void DrawImage(TContext& context, const QPoint& at, const QImage& image, const QSize& size);
    void DrawImage(TContext& context, const QPoint& at, const QImage& image, const QSize& size, const TPixels& pixels);
    void DrawSprites(TContext& context);
    void DrawDatabase(TContext& context, TCvnPointsOfInterest& database);
    void PlotPoi(TContext& context, const TCvnPOI& poi);
    void DrawPoi(TContext& context, const TCvnPOI& poi, const QPoint& point);
    const TGroupStyle& Style(TContext& context, const TCvnPoiGroup& group);
    const QImage& Symbol(const TCvnPoiGroup& group);
    const TLabelFont& Font(const TCvnPoiGroup& group);
    const QImage& Circle(const TCvnPoiGroup& group, QRgb color);
    /// What a frame draws of a name: the part of it that holds ink, where that part lies in the name's box with its
    /// margin of a pixel, and the size of the text itself. The image is the one that the store keeps.
    struct TLabelView {
        const QImage* Image = nullptr;
        TPixels Pixels;
        QSize ImageSize;
        QPoint Offset;
        QSize TextSize;
    };
    /// A drawn name and the view of it that frames take.
    struct TLabel {
        QImage Image;
        TLabelView View;
    };
    /// The name in its colour, with a halo of a pixel unless that colour is 0. Good until the next label is asked for.
    const TLabelView& Label(const QString& name, const TLabelFont& font, QRgb text, QRgb halo);
    const std::vector<QRgb>& Inks(QRgb text, QRgb halo);
    void ForgetLabels();
    void ClearShortcuts();
    std::size_t ShortcutSlot(const void* text) const;

    TPoiLookup& lookup_;
    TCvnScreenPoiList screen_;
    QImage buffer_;
    /// A discarded buffer, kept for the next drawing of the same size.
    QImage spare_;
    std::array<TLatLong, 4> corners_;
    /// The view of the last frame, drawn into the buffer or not.
    std::array<TLatLong, 4> lastCorners_{InvalidLatLong, InvalidLatLong, InvalidLatLong, InvalidLatLong};
    /// Kept between frames for their room only.
    std::vector<TSprite> sprites_;
    std::vector<const TCvnPOI*> collected_;
    std::unordered_map<const TCvnPoiGroup*, QImage> symbols_;
    /// The symbols that attribute values choose, keyed as the groups' own, by the cache key of their picture.
    std::unordered_map<qint64, QImage> chosenSymbols_;
    std::unordered_map<const TCvnPoiGroup*, TLabelFont> fonts_;
    static constexpr int MaximumLabels = 10000;
    /// How many sprites ahead the frame's rows are fetched.
    static constexpr std::size_t SpritesAhead = 8;
    struct TLabelKey {
        QString Name;
        const void* Font;
        QRgb Text;
        QRgb Halo;
        bool operator==(const TLabelKey&) const = default;
    };
    struct TLabelHash {
        std::size_t operator()(const TLabelKey& key) const {
            return qHashMulti(0, key.Name, key.Font, key.Text, key.Halo);
        }
    };
    /// Labels are kept while they may be drawn again; a store that has grown full starts afresh with a frame. Its
    /// entries stay where they are as it grows, so that the frame's sprites may point at them.
    std::unordered_map<TLabelKey, TLabel, TLabelHash> labels_;
    /// The labels found by the address of the name asked for, in the slot of that address or the next ones (a power
    /// of two of them). Each holds its text, so that the address names no other text while it is kept, and a copy
    /// of the label's view, so that a frame finds all that it draws of a name in the one slot.
    struct TLabelShortcut {
        QString Name;
        const TLabelFont* Font = nullptr;
        QRgb Text = 0;
        QRgb Halo = 0;
        TLabelView Label;
    };
    std::vector<TLabelShortcut> shortcuts_ = std::vector<TLabelShortcut>(std::size_t(1) << 15);
    std::size_t shortcutCount_ = 0;
    const TLabel& MakeLabel(const TLabelKey& key);
    /// Clear, but for the label being made.
    QImage scratch_;
    /// Draws the names of the frame's new labels into the scratch picture; open only while a frame is drawn.
    std::unique_ptr<QPainter> scribe_;
    /// Where a label's pixels are composed before its inked part is stored.
    QImage composed_;
    /// The alpha of the text of the label being made, of its halo, and of the halo spread only across.
    std::vector<quint8> textAlpha_;
    std::vector<quint8> haloAlpha_;
    std::vector<quint8> across_;
    /// Each alpha becomes the largest of the three by three pixels about it.
    void SpreadByAPixel(const std::vector<quint8>& alpha, std::vector<quint8>& spread, int width, int height);
    /// Per text and halo colour, the label pixel of each pair of text and halo alpha.
    std::unordered_map<quint64, std::vector<QRgb>> inks_;
    static constexpr std::size_t MaximumInks = 16;
    std::map<std::pair<const TCvnPoiGroup*, QRgb>, QImage> circles_;
};
