#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "vector/styles/drawing_styles.h"

class QPainter;
class TMapProjection;

/// A label that waits to be drawn: the box it takes on the device and, for a label along a line, its turn. The label
/// of a line is drawn with its line, wherever it falls, and without a halo.
struct TCvnGarminLabel {
    QRect Rect;
    TCvnVectorFont Font;
    QString Text;
    /// Degrees clockwise about `Origin`, the top-left of the unturned text.
    double Angle = 0;
    QPointF Origin;
    /// A line's label may stand on a white ground, and in a black box of one pixel, both thinned as its text.
    bool Background = false;
    bool Box = false;
};

/// Pictures of label texts, each drawn once and kept for the frames that follow. May be shared by painters on
/// several threads.
class TImgLabelSprites {
public:
    /// The text with its halo, turned by the label's angle, with the place of its top-left corner from `Place`.
    struct TSprite {
        QImage Image;
        QPoint Offset;
    };
    TSprite Sprite(const TCvnGarminLabel& label, const TMapProjection& projection, std::optional<QColor> halo,
                   int opacity, qreal ratio);
    /// The pixel of the device that a label's sprite is laid from.
    static QPoint Place(const TCvnGarminLabel& label);
    /// Lays one label, thinned to `opacity`, onto the painter.
    void Draw(QPainter& painter, const TCvnGarminLabel& label, const TMapProjection& projection,
              std::optional<QColor> halo, int opacity);

private:
    /// What a sprite is drawn from.
    struct TSpriteKey {
        QString Text;
        QString FontName;
        float Size;
        int Style;
        QRgb Ink;
        int Opacity;
        std::optional<QRgb> Halo;
        qreal Ratio;
        double SymbolScale;
        double Angle;
        /// The quarters of the pixel at which a turned label begins.
        double PhaseX, PhaseY;
        bool Background, Box;

        bool operator==(const TSpriteKey&) const = default;
    };
    struct TSpriteKeyHash {
        std::size_t operator()(const TSpriteKey& key) const {
            return qHashMulti(0, key.Text, key.FontName, key.Size, key.Style, key.Ink, key.Opacity,
                              key.Halo.value_or(0), key.Halo.has_value(), key.Ratio, key.SymbolScale, key.Angle,
                              key.PhaseX, key.PhaseY, key.Background, key.Box);
        }
    };
    static TSprite Make(const TCvnGarminLabel& label, const TMapProjection& projection, std::optional<QColor> halo,
                        int opacity, qreal ratio);

    std::mutex mutex_;
    std::unordered_map<TSpriteKey, TSprite, TSpriteKeyHash> sprites_;
};

/// Which of the placed labels to draw: those from the first up to the first whose picture reaches beyond a rectangle
/// of the device, or the others. One share after the other gives the picture of all.
enum class TLabelShare { All, Within, Beyond };

/// The labels of the areas and points of every map of one drawing pass, drawn last, over every map. Of two that would
/// overlap or touch, the one added first stays, so that labels never cover one another.
class TCvnGarminScreenLabels {
public:
    void Clear() {
        labels_.clear();
        placed_ = true;
    }
    /// Ignores a label that is empty or of a transparent font.
    bool AddLabel(const TCvnGarminLabel& label);
    /// Leaves out, with `CollisionCheck`, each label that overlaps or touches one added before it.
    void Place();
    /// `halo` outlines each text in that colour; `alpha` thins them all. `share` draws only the
    /// leading labels within `bounds` or only the others.
    void DrawLabels(QPainter& painter, const TMapProjection& projection, std::optional<QColor> halo, int alpha,
                    TLabelShare share = TLabelShare::All, const QRectF& bounds = {});
    /// All that were added, before placing.
    const std::vector<TCvnGarminLabel>& Candidates() const { return labels_; }
    /// Placed first.
    const std::vector<TCvnGarminLabel>& Labels() {
        Place();
        return labels_;
    }

    bool CollisionCheck = true;

private:
    std::vector<TCvnGarminLabel> labels_;
    bool placed_ = true;
    TImgLabelSprites sprites_;
};
