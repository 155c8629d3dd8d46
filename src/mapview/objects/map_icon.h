#pragma once

#include <QFont>
#include <QImage>

#include <optional>

#include "core/graphics/display_mode.h"

class QPainter;

// The numbers are stored.
enum class TCaptionPosition { None, Right, Above, Left, Below };
enum class TCaptionStyle { Plain, Box, Outlined };

/// The picture of a BMP or GIF icon file with its transparent colour cleared, read once for each name. Null for a file
/// that is missing, damaged or of another kind.
QImage LoadIconDib(const QString& path);

/// An icon with its caption, as the map, a printout or a preview shows it. Not a widget.
class TCvnObject {
public:
    const QString& IconFile() const { return iconFile_; }
    const QImage& Icon() const { return icon_; }
    const QString& Caption() const { return caption_; }
    TCaptionPosition CaptionPosition() const { return captionPosition_; }
    TCaptionStyle CaptionStyle() const { return captionStyle_; }
    const QColor& CaptionColor() const { return captionColor_; }
    const QFont& Font() const { return font_; }
    const QColor& FontColor() const { return fontColor_; }
    double Rotation() const { return rotation_; }

    virtual ~TCvnObject() = default;

    /// A file that `LoadIconDib` cannot read leaves the icon as it is.
    void SetIconFile(const QString& path);
    /// A picture that the program drew itself, at any pixel ratio.
    void SetIcon(const QImage& picture);
    void SetCaption(const QString& text);
    void SetCaptionPosition(TCaptionPosition position);
    void SetCaptionStyle(TCaptionStyle style);
    /// The colour of the box or the outline.
    void SetCaptionColor(const QColor& color);
    void SetFont(const QFont& font, const QColor& color = Qt::black);
    /// Degrees clockwise on the screen.
    void SetRotation(double degrees);
    /// At dusk and by night the icon's light pixels take the mode's own ink of `role` (`OwnInk`), for a symbol that
    /// must stand apart from all others; its dark rim keeps the mode's colours. With none, the icon takes the mode's
    /// colours like any other.
    void SetIconInk(std::optional<TInkRole> role);

    // In screen pixels, about the icon's centre. The caption's is empty when none is shown.
    QRect IconRect() const;
    QRect CaptionRect() const;
    QRect Bounds() const { return IconRect() | CaptionRect(); }
    /// Encloses every device pixel that drawing it with the icon's centre on `anchor` may touch.
    QRectF DrawnRect(const QPointF& anchor, double scale = 1) const;

    /// Draws icon and caption with the icon's centre on `anchor`, `scale` device units to a screen pixel.
    void DrawScaled(QPainter& painter, const QPointF& anchor, double scale = 1,
                    DisplayMode mode = DisplayMode::Day) const;
    void DrawIcon(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode) const;
    void DrawCaption(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode) const;

    /// What the painter's device asks of the pictures: asking it costs more than drawing a small picture, so a layer
    /// of many objects asks once.
    struct TTarget {
        static TTarget Of(const QPainter& painter, double scale);
        bool OnPaper;
        /// Pixels of the pictures to a screen pixel.
        double Density;
    };
    void DrawIcon(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode,
                  const TTarget& target) const;
    void DrawCaption(QPainter& painter, const QPointF& anchor, double scale, DisplayMode mode,
                     const TTarget& target) const;

protected:
    virtual void LookChanged() {}

private:
    template <class T>
    void SetCaptionField(T& field, const T& value);
    QSize CaptionSize() const;
    QImage ComposeCaption(double density, DisplayMode mode) const;

    QString iconFile_;
    QImage icon_;
    QString caption_;
    QFont font_;
    QColor fontColor_ = Qt::black;
    QColor captionColor_ = Qt::white;
    double rotation_ = 0;
    std::optional<TInkRole> iconInk_;
    TCaptionPosition captionPosition_ = TCaptionPosition::None;
    TCaptionStyle captionStyle_ = TCaptionStyle::Outlined;

    // Made when first needed.
    mutable QSize captionSize_;
    mutable QImage captionImage_;
    mutable DisplayMode captionMode_ = DisplayMode::Day;
};
