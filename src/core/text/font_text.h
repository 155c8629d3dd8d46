#pragma once

#include <QColor>
#include <QFont>

/// A font with its colour, as files and settings keep them together.
struct TCvnFont {
    QFont Font;
    QColor Color = Qt::black;

    bool operator==(const TCvnFont&) const = default;
};

/// "name,colour,size in points,style bits".
QString FontToString(const TCvnFont& font);
/// `font` with the fields of the text laid over it, up to the first that cannot be read.
TCvnFont StringToFont(QStringView text, TCvnFont font = {});
