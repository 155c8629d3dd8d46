#pragma once

#include <QString>

#include "elevation/data/reader_plugin.h"
#include "platform/errors.h"

// The wrappers of the elevation reader plug-in, loaded on the first call so that start-up never pays for it. A
// missing plug-in or entry point throws the reader's exception; the next call tries to load it again.

struct ELibraryNotFound : ECorvane {
    using ECorvane::ECorvane;
};
struct EDEMLibraryNotFound : ECorvane {
    using ECorvane::ECorvane;
};
struct EDtedLibraryNotFound : ECorvane {
    using ECorvane::ECorvane;
};

/// The plug-in's name, as `TComponentLibrary` loads it.
inline constexpr const char* ElevationReaderPlugin = "cvn_elevation_readers";

// SDTS: transfers and the library copies written from them.
int SDTSOpen(const QString& path);
int SDTSOpenElevFile(const QString& path);
void SDTSClose(int handle);
void SDTSSaveElevFile(int handle, const QString& path);
double SDTSGetElev(int handle, double x, double y);
CvnElevModelInfo SDTSGetInfo(int handle);

/// The first bytes of a USGS DEM give a south-east corner in range.
bool IsValidDemFile(const QString& path);
/// -1 without calling the reader for a file shorter than a DEM header, or one without extension that fails
/// `IsValidDemFile`.
int DEMOpen(const QString& path);
void DEMClose(int handle);
double DEMGetElev(int handle, double x, double y);
CvnElevModelInfo DEMGetInfo(int handle);
/// 1 (UTM) when the reader is missing.
int DEMGetRefSys(int handle);

int DTEDOpen(const QString& folder, int level);
void DTEDClose(int handle);
void DTEDSetInterp(int handle, int mode);
double DTEDGetElev(int handle, double latitude, double longitude);

/// Forgets the DEM and DTED readers' entry points; the next call loads them again.
void UnloadDemReader();
void UnloadDtedReader();
