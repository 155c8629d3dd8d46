#pragma once

#include <mutex>

#include "raster/engine/chart_sdk_api.h"

/// The entry points of the chart library, bound once for the whole run.
struct TChartSdk {
    decltype(&MT_SDKExit) Exit = nullptr;
    decltype(&MT_GetHeaderAndOpen) GetHeaderAndOpen = nullptr;
    decltype(&MT_Close) Close = nullptr;
    decltype(&MT_GetPaletteFromChart) GetPalette = nullptr;
    decltype(&MT_GetHDIBFromChart) GetTile = nullptr;
    decltype(&MT_FreeTile) FreeTile = nullptr;
    decltype(&MT_SetReferenceMode) SetReferenceMode = nullptr;
    decltype(&MT_GEO_XYToLatLon) XYToLatLon = nullptr;
    decltype(&MT_GEO_LatLonToXY) LatLonToXY = nullptr;

    TChartSdk() = default;
    // One owner shuts the library down: a copy left behind by a move must not.
    TChartSdk(TChartSdk&& other) noexcept : TChartSdk(static_cast<const TChartSdk&>(other)) { other.Exit = nullptr; }
    TChartSdk& operator=(TChartSdk&&) = delete;
    ~TChartSdk() {
        if (Exit) Exit();
    }

private:
    TChartSdk(const TChartSdk&) = default;
};

/// Held around every call that opens a chart or reads from one.
std::recursive_mutex& SdkLock();

/// Binds the library on first use, checking its version. A failure is thrown again on the next use, which tries anew.
const TChartSdk& ChartSdk();
