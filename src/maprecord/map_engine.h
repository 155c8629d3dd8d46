#pragma once

#include <QByteArray>
#include <QPoint>

#include <memory>

#include "core/types.h"

/// What a map record asks of an outside engine that places its map itself. Pixels are those of the unturned image.
class TMapEngine {
public:
    virtual ~TMapEngine() = default;

    virtual std::unique_ptr<TMapEngine> Clone() const = 0;
    virtual QByteArray SaveToString() const = 0;
    /// Reads the chart again.
    virtual void Reopen() = 0;

    virtual TDoublePoint LatLonToPixel(const TLatLong& location) const = 0;
    virtual TLatLong PixelToLatLon(const TDoublePoint& pixel) const = 0;
    virtual bool ContainsLatLon(const TLatLong& location) const = 0;
    virtual bool PixelInBorder(const TDoublePoint& pixel) const = 0;
    virtual QPoint GetCenterPixel() const = 0;

    virtual int GetBorderPointCount() const = 0;
    virtual TRefPoint GetBorderRecord(int index) const = 0;
    virtual void SetBorderRecord(int index, const TRefPoint& point) = 0;
};
