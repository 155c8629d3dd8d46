#pragma once

#include "raster/base_map.h"
#include "raster/bsb/kapp_header.h"

/// The reader of KAP and GEO charts.
class TBSBMap : public TCvnBaseMap {
public:
    TRasterMapType GetMapType() const override { return TRasterMapType::Bsb; }
    QString GetInfoText() const override { return "Place Holder"; }

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void CloseFile() override { header_.Reset(); }
    void DecodeRect(const QRect& rect, QImage& target) override { header_.ReadRect(rect, target); }
    bool DecodeRuns(const QRect& rect, const TTakeRow& takeRow) override {
        header_.ReadRuns(rect, takeRow);
        return true;
    }
    /// The chart's own dusk or night colours where it has them, the day colours transformed elsewhere.
    QList<QRgb> DisplayPalette() const override;
    /// Index 0 is no colour of the chart's own.
    std::optional<int> IndexBesideMap() const override { return 0; }

private:
    TBSBKappHeader header_;
};
