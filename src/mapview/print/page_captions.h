#pragma once

#include <QFont>
#include <QImage>

#include "mapview/print/print_page.h"

class QPainter;

/// The texts round a printed map. An empty one is left out.
struct TPageCaptions {
    QString FileName;
    QString Title;
    /// Centred between the file name and the title.
    QString Warning = {};
    /// The denominator; 0 for a picture without one.
    qint64 Scale = 0;
    std::optional<QString> GridName = {};
    QString Credit = {};
    /// Takes the place of the credit, or stands right of it with `CreditBesideLogo`.
    QImage Logo = {};
    bool CreditBesideLogo = false;
    bool WithScaleBar = false;
    /// Page units by which the credit's block reaches higher than one line and its headroom.
    double CreditRaise = 0;
};

QFont CaptionFont();
/// Draws them with the painter's font, clear of the map's frame.
void DrawCaptions(QPainter& painter, const TPrintPage& page, const QRectF& frame, const TPageCaptions& captions);

/// Draws lines of text into the bottom-right corner of a rectangle, made smaller until they fit.
void DrawTextBlockBottomRight(QPainter& painter, const QRectF& rect, const QString& text);

/// A bar of about five centimetres, in segments of a round ground length.
struct TScaleBar {
    int Segments = 0;
    /// Of paper.
    double SegmentMetres = 0;
    QString Label;
};

/// Nothing for a scale beyond 1:100 and 1:100,000,000.
std::optional<TScaleBar> ChooseScaleBar(qint64 scale, bool metric);
