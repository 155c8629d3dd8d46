#pragma once

/// Enters every raster format into the registries of readers and of record loaders. Needs no window.
void RegisterRasterFormats();
