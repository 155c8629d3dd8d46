#pragma once

#include "libraries/formats/data_formats.h"

// The formats that have questions for the user.

/// Lines of the fields that the user picks.
TDataFormat FieldTextFormat();
/// Only written: waypoints as points, routes and tracks as lines or polygons.
TDataFormat ShapefileFormat();

/// The save dialog of the tracks window's own shapefile export, which also asks for the kind of element and whether
/// the segments of each track are joined into one. Its texts are not translated.
class TSaveShapeDlg {
public:
    explicit TSaveShapeDlg(QWidget* owner) : owner_(owner) {}

    /// Starts from the flags and, on OK, keeps the choices in them.
    bool Execute();
    QString GetFileName() const { return fileName_; }

    /// Rings rather than lines.
    bool Polygons = false;
    /// One line or ring for each track rather than for each of its segments.
    bool Join = false;

private:
    QWidget* owner_;
    QString fileName_;
};

/// Asks through `TSaveShapeDlg`, then writes the tracks.
void ExportTracksAsShapes(QWidget* owner, const TDataSelection& tracks);
