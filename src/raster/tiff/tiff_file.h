#pragma once

#include <QImage>

#include <mutex>

#include "maprecord/tiff_georeference.h"
#include "raster/tiff/tiff_handle.h"

enum class TiffMode {
    /// Any image, for its size, texts and place.
    HeaderOnly,
    /// Only an image that `ReadRect` can decode: 8 bits, grey or with a palette.
    Strict
};

/// The first image of a TIFF file.
class TTiffFile {
public:
    /// Throws TiffError or EFileError.
    TTiffFile(const QString& path, TiffMode mode);

    QSize Size() const { return map_.Size; }
    bool IsGeoreferenced() const { return map_.Projection != nullptr; }
    const TTiffGeoreference& Georeference() const { return map_; }
    /// Takes the bounding coordinates from an FGDC metadata file; a missing one changes nothing. Throws EBadData.
    void ReadMetadataFile(const QString& path);

    // In strict mode.

    const QList<QRgb>& Palette() const { return palette_; }
    /// The size of a tile or strip.
    QSize PieceSize() const { return pieceSize_; }
    bool IsTiled() const { return isTiled_; }
    /// Decodes a part of the image into an indexed picture of its size. Safe on several threads. Throws TiffError.
    void ReadRect(const QRect& rect, QImage& target);

private:
    void PrepareDecoding(const TTiffHandle& tiff);
    std::unique_ptr<TTiffHandle> TakeHandle();
    void ReadFromStrips(TTiffHandle& tiff, const QRect& rect, QImage& target) const;
    void ReadFromTiles(TTiffHandle& tiff, const QRect& rect, QImage& target) const;

    std::shared_ptr<const TInputFile> file_;
    TTiffGeoreference map_;
    QList<QRgb> palette_;
    QSize pieceSize_;
    bool isTiled_ = false;
    std::mutex idleLock_;
    std::vector<std::unique_ptr<TTiffHandle>> idle_;
};

/// The record of a GeoTIFF, with the border from its metadata file, or else of a TIFF with a JPR file.
std::optional<TCvnMapInfo> LoadTiffRecord(const QString& path);
