#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>

#include "platform/byte_stream.h"

class QPainter;
class QXmlStreamAttributes;
class TMapProjection;

// The pens, brushes and fonts of vector maps as their files hold them. Colours are the day's; `Opacity` thins them
// without losing them. A stored block of size 0, or of another version, leaves the values as they are.

/// The next block that has its size in front of it.
ByteReader ReadSizedBlock(ByteReader& in);

struct TCvnPen {
    QColor Color = Qt::black;
    float Width = 1;
    /// 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
    int DashStyle = 0;
    int Opacity = 255;

    void LoadFromStream(ByteReader& in);
    void LoadFromXml(const QXmlStreamAttributes& attributes);
    QPen For(const TMapProjection& projection) const;

    bool operator==(const TCvnPen&) const = default;
};

enum class TBrushStyle { Solid, Hatched, Texture };

struct TCvnBrush {
    /// The fill, or what lies behind the hatching.
    QColor Color = Qt::white;
    QColor HatchColor = Qt::black;
    TBrushStyle Style = TBrushStyle::Solid;
    /// 0 horizontal, 1 vertical, 2 and 3 diagonal, 4 cross, 5 diagonal cross.
    int HatchStyle = 4;
    QString ImageFile;
    QImage Texture;
    int Opacity = 255;

    void LoadFromStream(ByteReader& in);
    /// `text` is the element's: a PNG picture in Base64, or nothing.
    void LoadFromXml(const QXmlStreamAttributes& attributes, const QString& text);
    QBrush For(const TMapProjection& projection) const;

    bool operator==(const TCvnBrush&) const = default;
};

/// The family of labels whose own is not installed.
inline const QString LabelFontFallback = QStringLiteral("Times New Roman");

struct TCvnVectorFont {
    QColor Color = Qt::black;
    /// Empty for the program's own.
    QString Name;
    /// Pixels.
    float Size = 10;
    /// Bits: 1 bold, 2 italic, 4 underlined, 8 struck out.
    int Style = 0;
    int Opacity = 255;

    void LoadFromStream(ByteReader& in);
    void LoadFromXml(const QXmlStreamAttributes& attributes);
    /// The font as it is drawn for the projection: text is measured in it too. A family that is not installed is
    /// drawn in `LabelFontFallback`, while `Name` keeps it.
    QFont For(const TMapProjection& projection) const;
    /// Gives the painter the font, and a pen of its colour.
    void Select(QPainter& painter, const TMapProjection& projection) const;

    bool operator==(const TCvnVectorFont&) const = default;
};

/// A picture in the colours of the projection's medium.
QImage InkedImage(const QImage& picture, const TMapProjection& projection);
/// Makes the colour of the bottom-left pixel transparent.
QImage WithColorKey(const QImage& picture);
