#pragma once

#include "mapview/print/print_page.h"

class QPainter;
class TCvnMap;

/// What the raster window shows, fitted to the page as it stands on the screen, with the tracks, paths and icons of
/// the view drawn for the paper and the captions of a printout.
class TScreenPrintout {
public:
    TScreenPrintout(TCvnMap& view, const TPrintPage& page);

    /// In page units: the full height less a caption line above and below, or the full width, whichever the shape of
    /// the window allows, centred.
    const QRectF& Frame() const { return frame_; }
    /// The denominator across the middle row of the view; 0 for a picture without positions.
    qint64 Scale() const;
    QString JobTitle() const;

    void Paint(QPainter& painter) const;

private:
    TCvnMap& view_;
    TPrintPage page_;
    QRectF frame_;
};
