#pragma once

#include <atomic>
#include <chrono>

#include "raster/base_map.h"

/// A Mercator chart that needs no file: a chequerboard with a square mark on each of `Marks`.
struct TSyntheticChart {
    static constexpr int SquareSize = 100;
    static constexpr int MarkRadius = 8;
    static constexpr QRgb LightColour = 0xFFF0E6C8;
    static constexpr QRgb DarkColour = 0xFFA0C8E6;
    static constexpr QRgb MarkColour = 0xFFFF0000;

    QSize Size{4000, 3000};
    /// The WGS84 locations of pixel (0, 0) and of pixel (width, height).
    TLatLong NorthWest{48.0, -123.0};
    TLatLong SouthEast{47.8, -122.6};
    TDatum Datum;
    TLatLongArray Marks;
    bool TrueColour = false;
    /// Decodes whole rows, as strip formats do, in place of tiles.
    bool RowBands = false;
    /// Whether the reader has a record of its own.
    bool Referenced = true;
    /// The pixels of the neat line inside the picture; without them the border is the picture's edge.
    QRect Border;

    TCvnMapInfo Record(const QString& fileName = "synthetic.syn") const;
};

class TSyntheticMap : public TCvnBaseMap {
public:
    explicit TSyntheticMap(TSyntheticChart chart = {}) : chart_(std::move(chart)) {}

    std::atomic<int> DecodeCount = 0;
    bool FailDecoding = false;
    /// A slow format: its overview is built on a worker, and each block takes this long.
    bool OverviewInBackground = false;
    std::chrono::milliseconds DecodeTime{0};
    /// Called as each block is decoded, on whichever thread decodes it.
    std::function<void()> OnDecode;

    TRasterMapType GetMapType() const override { return TRasterMapType::Bsb; }
    QRgb ColourAt(int x, int y) const;

protected:
    TRasterLayout OpenFile(const QString& fileName) override;
    void DecodeRect(const QRect& rect, QImage& target) override;
    bool BuildsOverviewInBackground() const override { return OverviewInBackground; }

private:
    TSyntheticChart chart_;
    std::vector<QRect> marks_;
};

/// While one exists, every path that ends in ".syn" opens as this chart.
class TSyntheticFormat {
public:
    explicit TSyntheticFormat(const TSyntheticChart& chart = {});
    ~TSyntheticFormat();

private:
    std::function<void()> restore_;
};
