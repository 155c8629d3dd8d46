#pragma once

#include "raster/base_map.h"
#include "raster/ecw/ecw_api.h"

/// The reader of ECW images, which an outside renderer draws and places. Opening throws EMissingComponent without it.
class TEcwMap : public TCvnBaseMap {
public:
    TRasterMapType GetMapType() const override { return TRasterMapType::BigTiff; }

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override { view_.reset(); }
    void DecodeRect(const QRect& rect, QImage& target) override { target = RenderEcw(rect, rect.size()); }
    QImage DecodeReduced(int level, const QRect& rect) override;

private:
    /// Nothing for an image that is not placed.
    static std::optional<TCvnMapInfo> LoadRecord(const QString& path, const QSize& size);
    QImage RenderEcw(const QRect& area, const QSize& size);

    std::shared_ptr<EcwView> view_;
};
