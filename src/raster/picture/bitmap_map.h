#pragma once

#include "core/graphics/png_bands.h"
#include "raster/base_map.h"

/// The reader of ordinary pictures (BMP, GIF, JPEG, PCX, PNG, TIFF), which holds the whole picture in memory; a large
/// PNG is decoded band by band as it is drawn.
class TBitmapMap : public TCvnBaseMap {
public:
    TRasterMapType GetMapType() const override { return TRasterMapType::Image; }

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override {
        picture_ = {};
        bands_.reset();
    }
    void DecodeRect(const QRect& rect, QImage& target) override;

private:
    /// Indexed8 or RGB32.
    QImage picture_;
    std::optional<TPngBands> bands_;
};

/// The size of a picture file, without decoding it where its format allows. Empty when it cannot be read.
QSize GetImageFileInfo(const QString& path);

/// The record of a picture that has a JPR file.
std::optional<TCvnMapInfo> LoadPictureRecord(const QString& path);
