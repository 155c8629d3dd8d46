#pragma once

// The C interface of the elevation reader plug-in, which reads DEM, DTED and SDTS data. Shared by the plug-in and
// the program; plain C types only, so that either side may be built alone.

#include <stdint.h>

enum CvnElevFormat {
    CvnElevSdtsTransfer = 1,  // a ".tar.gz" transfer or the catalogue file "????CATD.DDF" of an unpacked one
    CvnElevSdtsCopy = 2,      // a library copy that CvnElevSave wrote
    CvnElevDem = 3,           // a USGS DEM file
    CvnElevDtedFolder = 4,    // a folder of DTED cells of one level
};

struct CvnElevModelInfo {
    int32_t Rows;
    int32_t Columns;
    /// North-west, north-east, south-west, south-east: x, y in the model's own coordinates (UTM metres, or
    /// arc-seconds for geographic models), on the outer edges of the outer posts.
    double Corners[4][2];
    double SouthEastLatitude;
    double SouthEastLongitude;
    double MinElevation;
    double MaxElevation;
    /// 0 geographic in arc-seconds, 1 UTM.
    int32_t ReferenceSystem;
    int32_t Zone;
    /// USGS codes: 1 NAD27, 2 WGS72, 3 WGS84, 4 NAD83, 5 Old Hawaiian, 6 Puerto Rico.
    int32_t HorizontalDatum;
    /// 1 local mean sea level, 2 NGVD 1929, 3 NAVD 1988, else unknown.
    int32_t VerticalDatum;
    /// 1 feet, 2 metres.
    int32_t ElevationUnits;
    double ResolutionX;
    double ResolutionY;
    char QuadName[256];
    char HorizontalDatumText[256];
    char VerticalDatumText[256];
    char Comment[256];
};

#ifdef __cplusplus
extern "C" {
#endif
/// What an open gives when the data is more than memory can hold.
#define CVN_ELEV_OUT_OF_MEMORY (-2)
/// A handle above 0, or 0 or less when the data cannot be read (`CVN_ELEV_OUT_OF_MEMORY` when it is too large).
/// `level` counts only for DTED folders.
typedef int32_t (*CvnElevOpenFunction)(const char* path, int32_t format, int32_t level);
typedef int32_t (*CvnElevCloseFunction)(int32_t handle);
/// Writes the open model as a library copy. 1 on success.
typedef int32_t (*CvnElevSaveFunction)(int32_t handle, const char* path);
/// Height at a point in the model's own coordinates (DTED: latitude, longitude); below -31999 where it has none.
typedef double (*CvnElevGetElevFunction)(int32_t handle, double x, double y);
typedef int32_t (*CvnElevGetInfoFunction)(int32_t handle, struct CvnElevModelInfo* info);
/// 1 nearest post, 2 bilinear.
typedef int32_t (*CvnElevSetInterpFunction)(int32_t handle, int32_t mode);
#ifdef __cplusplus
}
#endif
