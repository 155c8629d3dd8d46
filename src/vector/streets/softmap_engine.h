#pragma once

#include <QImage>
#include <QPointF>

#include <memory>
#include <optional>

#include "core/types.h"
#include "vector/streets/softmap_api.h"
#include "vector/streets/street_control.h"

struct ESoftMap : EStreetMap {
    using EStreetMap::EStreetMap;
};

/// A scale that the engine offers, with the kind that level zooms pass over.
struct TSoftMapScale {
    int Value = 0;
    int Kind = 0;
};

/// The one street-map engine of the process, shared by its maps while any of them lives. Its pictures pass through a
/// private folder of its own.
class TSoftMapEngine {
public:
    /// The two codes of latitude and longitude that the engine may be set to.
    static constexpr int Wgs84Code = 4326;
    static constexpr int Nad83Code = 4269;
    /// Scales of this kind are passed over by level zooms, unless the engine had to be switched to latitude and
    /// longitude.
    static constexpr int PassedOverKind = 65541;

    /// The engine that is alive, or a new one with the view of the last run. Throws EMissingComponent, and ESoftMap
    /// when it has no map.
    static std::shared_ptr<TSoftMapEngine> Acquire();
    ~TSoftMapEngine();

    TSoftMapEngine(const TSoftMapEngine&) = delete;
    TSoftMapEngine& operator=(const TSoftMapEngine&) = delete;

    /// Runs `work` with the engine's coordinates in latitude and longitude and gives it the code in force; the
    /// engine's own code is set back afterwards. Gives whether it had to switch.
    template <class Work>
    bool WithGeographicCode(Work&& work);

    int GetCode() const;
    /// Both inside the geographic bracket. Throw ESoftMap when the engine cannot convert.
    QPointF LatLonToPixel(const TLatLong& position);
    TLatLong PixelToLatLon(const QPointF& pixel);

    void SetSize(QSize size);
    QSize Size() const { return size_; }
    int GetScale() const;
    std::vector<TSoftMapScale> GetScales(const TLatLong& centre, int code);
    /// A scale of 0 keeps the scale.
    void SetView(const TLatLong& centre, int code, bool redraw, int scale = 0);
    void Zoom(int mode, double factor, const TLatLong& centre, int code);
    QString SaveView() const;
    void RestoreView(const QString& view);
    /// Runs `work` in a view that was saved with its size and serial, and then puts the current view back as it was.
    template <class Work>
    void InView(const QString& view, QSize size, std::uint64_t serial, Work&& work);
    /// The picture of the current view. A picture that cannot be read at once is read again after half a second.
    QImage Render();

    /// Changes with every change of the view, so that what was converted can be known to be stale.
    std::uint64_t ViewSerial() const { return serial_; }

private:
    TSoftMapEngine();
    void Check(std::int32_t status, const char* call) const;
    void SetCode(int code);
    void ViewMoved() { ++serial_; }

    struct TEntryPoints {
        decltype(&SoftMapCreate) Create = nullptr;
        decltype(&SoftMapRelease) Release = nullptr;
        decltype(&SoftMapHasMap) HasMap = nullptr;
        decltype(&SoftMapGetCode) GetCode = nullptr;
        decltype(&SoftMapSetCode) SetCode = nullptr;
        decltype(&SoftMapLatLonToPixel) LatLonToPixel = nullptr;
        decltype(&SoftMapPixelToLatLon) PixelToLatLon = nullptr;
        decltype(&SoftMapRenderToFile) RenderToFile = nullptr;
        decltype(&SoftMapSetSize) SetSize = nullptr;
        decltype(&SoftMapGetScale) GetScale = nullptr;
        decltype(&SoftMapGetScaleCount) GetScaleCount = nullptr;
        decltype(&SoftMapGetScaleItem) GetScaleItem = nullptr;
        decltype(&SoftMapSetView) SetView = nullptr;
        decltype(&SoftMapZoom) Zoom = nullptr;
        decltype(&SoftMapSaveView) SaveView = nullptr;
        decltype(&SoftMapRestoreView) RestoreView = nullptr;
    };

    TEntryPoints calls_;
    std::unique_ptr<SoftMapEngine, decltype(&SoftMapRelease)> engine_{nullptr, nullptr};
    QString folder_;
    QString imageFile_;
    QSize size_;
    std::uint64_t serial_ = 0;
};

template <class Work>
void TSoftMapEngine::InView(const QString& view, QSize size, std::uint64_t serial, Work&& work) {
    if (serial == serial_) return work();
    const QString current = SaveView();
    const QSize currentSize = size_;
    const std::uint64_t currentSerial = serial_;
    const auto restore = [&] {
        SetSize(currentSize);
        RestoreView(current);
        serial_ = currentSerial;
    };
    try {
        SetSize(size);
        RestoreView(view);
        work();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

template <class Work>
bool TSoftMapEngine::WithGeographicCode(Work&& work) {
    const int before = GetCode();
    if (before == Wgs84Code || before == Nad83Code) {
        work(before);
        return false;
    }
    SetCode(Wgs84Code);
    try {
        work(Wgs84Code);
    } catch (...) {
        SetCode(before);
        throw;
    }
    SetCode(before);
    return true;
}
