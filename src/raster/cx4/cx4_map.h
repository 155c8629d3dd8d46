#pragma once

#include "platform/settings.h"
#include "raster/base_map.h"
#include "raster/cx4/cx4_container.h"

/// Whether neighbouring sheets are shown as one map, where the edition offers that.
TSetting<bool> SeamlessDisplay();

/// Shows a CX4 or CPB2 map, and with the seamless display its neighbours too, laid out as one image.
class TCp2Map : public TCvnBaseMap {
public:
    /// Gives the files of the maps that are calibrated like the record.
    using TSheetFinder = std::function<QStringList(const TCvnMapInfo& record)>;

    explicit TCp2Map(TSheetFinder findSheets = {}) : findSheets_(std::move(findSheets)) {}

    TRasterMapType GetMapType() const override { return TRasterMapType::Cx4; }
    QString ReaderText() const override;
    /// The main sheet's pictures; none while nothing is open.
    QImage GetAuxBitmap1() const override { return sheets_.empty() ? QImage() : sheets_[0].File->GetAuxBitmap(0); }
    QImage GetAuxBitmap2() const override { return sheets_.empty() ? QImage() : sheets_[0].File->GetAuxBitmap(1); }
    QPoint PixelOffset() const override { return sheets_.empty() ? QPoint() : sheets_.front().Origin; }
    std::vector<TMapSheet> Sheets() const override;
    /// Made of the overview pictures that the sheets carry, each in its place; read from the tiles like any other
    /// map's when the main sheet carries none.
    QImage GetBitmap() override;

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override { sheets_.clear(); }
    void DecodeRect(const QRect& rect, QImage& target) override;
    QImage DecodeReduced(int level, const QRect& rect) override;

private:
    struct TSheet {
        std::unique_ptr<TCx4Map> File;
        QPoint Origin;
    };

    void AddNeighbours(const QString& fileName);
    void AddSheet(const QString& path);
    QSize LayOutSheets();
    void Compose(const QRect& rect, TCx4Level level, QImage& target) const;

    TSheetFinder findSheets_;
    /// The main one first.
    std::vector<TSheet> sheets_;
};

std::optional<TCvnMapInfo> LoadCx4Record(const QString& path);
