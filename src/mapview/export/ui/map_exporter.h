#pragma once

#include <QString>

class TCvnMap;
struct TPictureScale;

/// "PDA Scale": the scale at which a picture of a vector map's export area is drawn for a handheld, starting from the
/// window's, and the picture's size at it. Throws ECancelled when the user cancels, and ECorvane for an area without
/// extent or when another map has been opened meanwhile.
TPictureScale AskHandheldScale(TCvnMap& view);

/// The export commands of the view's map, which ask where to write and report what went wrong. Each writes through
/// `SaveFile`, so a failed export leaves whatever file was there.
class TMapExporter {
public:
    explicit TMapExporter(TCvnMap& view) : view_(view) {}

    /// Whether a map is open: a raster map is exported to either format, a vector map only to a container.
    bool CanExport() const;
    /// Pictures are saved of raster maps.
    bool CanSaveImage() const;

    /// "Export Selection": a Corvane container (".CX4") or a calibrated TIFF (".CX3") of the selection, or of the
    /// whole map without one. Gives the file written, or nothing when the user cancelled or the map cannot be
    /// exported so, which the user is told.
    QString ExportSelection();
    /// "Export Map": a container as "Export Selection" writes it, or a copy of a raster map's own file with its
    /// record behind it (".CX3").
    QString ExportMap();
    /// "Save Selection" and "Save Map Image": a BMP picture with the objects, tracks and drawing on it.
    QString SaveSelectionImage();
    QString SaveMapImage();

    /// Writes without asking; the extension chooses the format. Throws ECorvane, also for a map that cannot be
    /// exported so.
    void ExportArea(const QString& path, bool useSelection);
    void ExportMapFile(const QString& path);
    void SaveImage(const QString& path, bool useSelection);

private:
    /// A vector map is offered the container alone.
    QStringList ExportFilters() const;
    QString AskAndRun(const QString& title, const QStringList& filters,
                      const std::function<void(const QString& path)>& write);

    TCvnMap& view_;
    /// Where the last export went, for the next one.
    QString folder_;
};
