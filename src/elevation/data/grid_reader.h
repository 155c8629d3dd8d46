#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/types.h"
#include "platform/errors.h"

/// A grid elevation file that cannot be read. The message names the reason.
struct EBILLibrary : ECorvane {
    using ECorvane::ECorvane;
};

/// Heights that have no answer come back as this from every grid query.
inline constexpr double GridNoData = -32767;
inline constexpr double GridUnset = -361.0;
/// The void marker of a text grid that names none.
inline constexpr float TextGridNoData = -9999;

enum class GridInterpolation : std::uint8_t { Nearest = 1, Bilinear = 2 };

/// One open SRTM tile (".HGT", ".HGZ"), text grid (".GRD", ".ASC") or band-interleaved grid (".BIL" with ".HDR",
/// ".BLW" and ".PRJ"). Geographic degrees throughout; samples are held whole in memory.
class TGridElevation {
public:
    /// Null when the file is not recognised or its samples cannot be read. Throws EBILLibrary for a header, world
    /// file or grid that is wrong. Without samples only the extent is read.
    static std::unique_ptr<TGridElevation> Open(const QString& path, bool loadSamples);

    /// In metres, or `GridNoData` outside the grid and where the samples have none.
    double GetElevation(double latitude, double longitude) const;
    void SetInterpolation(GridInterpolation mode) { interpolation_ = mode; }

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    double RowSpacing() const { return rowSpacing_; }
    double ColumnSpacing() const { return columnSpacing_; }
    /// The centre of the north-west sample.
    TLatLong UpperLeft() const { return {northCentre_, westCentre_}; }
    /// The centre of the south-east sample.
    TLatLong LowerRight() const {
        return {northCentre_ - (rows_ - 1) * rowSpacing_, westCentre_ + (columns_ - 1) * columnSpacing_};
    }

private:
    enum class Kind { Srtm, TextGrid, Bil };
    enum class SampleKind : std::uint8_t { None, Float32, Int8, Int16, Int32 };

    static std::unique_ptr<TGridElevation> OpenTextGrid(const QString& path, bool loadSamples);
    void ParseHeader(const QString& text);
    void ParseProjection(const QString& text);
    /// The height unit of a grid placed by its own name or header, from a ".PRJ" beside it when there is one.
    void ReadVerticalUnits(const QString& path);
    void ParseWorldFile(const QString& text, const QString& dataPath);
    void Validate();
    void LoadData(const QString& dataPath);
    double GetCell(int column, int rowFromSouth) const;
    int RowOf(double latitude) const;
    int ColumnOf(double longitude) const;

    bool compressed_ = false;
    std::uint8_t layout_ = 0;
    std::uint8_t byteOrder_ = 0;
    std::uint8_t horizontalUnits_ = 0;
    std::uint8_t verticalUnits_ = 0;
    GridInterpolation interpolation_ = GridInterpolation::Bilinear;
    SampleKind sampleKind_ = SampleKind::None;
    QString folder_;
    QString dataFile_;
    int rows_ = 0;
    int columns_ = 0;
    int sampleBytes_ = 0;
    qint64 fileSize_ = 0;
    double northCentre_ = GridUnset;
    double westCentre_ = GridUnset;
    double rowSpacing_ = GridUnset;
    double columnSpacing_ = GridUnset;
    double southEdge_ = GridUnset;
    double westEdge_ = GridUnset;
    /// Samples equal to it have no data; set by a header's no-data value.
    std::optional<double> noData_;
    /// 0.1 for a grid in decimetres.
    double heightScale_ = 1;
    /// Row after row from the north, each west to east, as in the file; int16 samples are the common case.
    std::vector<std::int16_t> int16_;
    std::vector<float> float32_;
    std::vector<std::int8_t> int8_;
    std::vector<std::int32_t> int32_;
};
