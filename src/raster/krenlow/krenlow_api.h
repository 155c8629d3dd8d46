#pragma once

/* The entry points that the program binds in the outside map engine "Dagpsmpl", which draws the Pendrel maps. Texts
   are UTF-8. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Coordinate systems of MapCoordDateTrans. */
enum { KrGeographic = 1, KrMapPixel = 3 };
/* What MapShow gives while it has more to draw. */
enum { KrShowAgain = 4 };

typedef struct KrMapInfo {
    /* The map's area in its pixels. */
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
    /* A file of the map inside the product's data folder. */
    char Path[256];
    char FileName[256];
    char FirstPath[256];
    char SecondPath[256];
    /* Longitude and latitude of the corners: north-west, north-east, south-west, south-east. */
    double Corners[4][2];
} KrMapInfo;

int32_t MapInit(int32_t flags);
int32_t MapSetMode(int32_t group, int32_t mode);
int32_t MapAdmInit(int32_t flags);
int32_t MapAdmActualize(int32_t group);
int32_t MapMLIncludeVolume(int32_t group, const char* folder);
int32_t MapMLExcludeVolume(int32_t group, const char* folder);
int32_t MapMLCheckDrives(int32_t group);
int32_t MapMLGetMapCount(int32_t group, int32_t* count);
/* `count` names, each ended by a zero, owned by the engine until the next call. */
const char* MapMLGrpAvail(int32_t group, const char* selection, int32_t a, int32_t b, int32_t c);
/* 0 when the map cannot be opened; MapGetError then tells why. */
int32_t MapMLOpen(int32_t group, const char* name, int32_t width, int32_t height, int32_t mode, int32_t flags);
int32_t MapGetError(void);
int32_t MapClose(int32_t handle);
int32_t MapSetGeoDate(int32_t handle, int32_t date);
/* Non-zero on success. */
int32_t MapGetMapInfo(int32_t group, const char* name, KrMapInfo* info);
int32_t MapShowInit(int32_t handle);
/* Draws the map's area from (left, top) into width x height pixels of 0x00RRGGBB, top row first. */
int32_t MapShow(int32_t handle, uint32_t* pixels, int32_t width, int32_t height, int32_t mode, int32_t left,
                int32_t top);
/* From one coordinate system into another: (longitude, latitude) or (x, y). Non-zero on success. */
int32_t MapCoordDateTrans(int32_t handle, int32_t from, const double in[2], int32_t date, int32_t to, double out[2]);
int32_t MapGetScale(int32_t handle);
/* Non-zero on success. */
int32_t MapGetResolution(int32_t handle, int32_t unit, double* resolution);

#ifdef __cplusplus
}
#endif
