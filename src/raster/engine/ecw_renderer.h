#pragma once

#include <mutex>

#include "raster/ecw/ecw_api.h"

constexpr int EcwTileSide = 512;

/// The entry points of the ECW renderer.
struct TEcwRenderer {
    decltype(&EcwOpen) Open = nullptr;
    decltype(&EcwRender) Render = nullptr;
    decltype(&EcwClose) Close = nullptr;
    decltype(&EcwGetInfo) GetInfo = nullptr;
    decltype(&EcwDatasetToWorld) DatasetToWorld = nullptr;
    decltype(&EcwWorldToDataset) WorldToDataset = nullptr;
    decltype(&EcwWorldToLatLong) WorldToLatLong = nullptr;
    decltype(&EcwLatLongToWorld) LatLongToWorld = nullptr;
};

/// One render at a time.
std::mutex& EcwLock();

/// Binds the renderer on first use.
const TEcwRenderer& EcwRenderer();
