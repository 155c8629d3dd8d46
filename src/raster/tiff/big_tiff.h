#pragma once

#include "raster/base_map.h"
#include "raster/tiff/tiff_file.h"

/// The reader of 8-bit TIFF images of any size, which decodes only what is looked at.
class TBigTiff : public TCvnBaseMap {
public:
    TRasterMapType GetMapType() const override { return TRasterMapType::BigTiff; }

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override { tiff_.reset(); }
    void DecodeRect(const QRect& rect, QImage& target) override { tiff_->ReadRect(rect, target); }

private:
    std::optional<TTiffFile> tiff_;
};
