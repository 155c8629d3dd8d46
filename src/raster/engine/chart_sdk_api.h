#pragma once

/* The entry points that the program binds in the outside chart library "MTsdk", which describes and draws the
   charts of the tiled map engine. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A corner of a chart's border, and the argument of the two conversions. */
typedef struct MtBorderPoint {
    double Latitude;
    double Longitude;
    double PixelY;
    double PixelX;
} MtBorderPoint;

/* Owned by the library from MT_GetHeaderAndOpen until MT_Close. Texts are UTF-8 and may be null. */
typedef struct MtChartHeader {
    /* 8 and 9 are chart pictures, which have no calibration. */
    int32_t Kind;
    int32_t Width;
    int32_t Height;
    int32_t TileWidth;
    int32_t TileHeight;
    int32_t Scale;
    const char* SoundingUnits;
    /* Four characters, the first in the highest byte. */
    uint32_t DatumCode;
    const char* DatumName;
    const char* ProjectionName;
    int32_t BorderCount;
    const MtBorderPoint* Border;
    double CentralMeridian;
    /* The title when ChartName2 is empty. */
    const char* AltTitle;
    const char* ChartName1;
    /* The title. */
    const char* ChartName2;
    /* "MM/DD/YYYY"; AltEditionDate is used when EditionDate is not 10 characters long. */
    const char* AltEditionDate;
    const char* EditionDate;
} MtChartHeader;

/* One tile, top row first. An 8-bit tile has ColourCount entries of 0x00RRGGBB; a 24-bit one has 0x00RRGGBB pixels
   of 4 bytes. */
typedef struct MtTile {
    int32_t Width;
    int32_t Height;
    int32_t BitCount;
    int32_t ColourCount;
    uint32_t Colours[256];
    int32_t Stride;
    const uint8_t* Pixels;
} MtTile;

/* Major version in the high 16 bits, minor in the low. */
int32_t MT_SDKVersion(void);
int32_t MT_SDKInit(int32_t flags);
void MT_SDKExit(void);
/* Negative on failure. */
int32_t MT_GetHeaderAndOpen(const char* path, int32_t* handle, const MtChartHeader** header, int32_t flags);
void MT_Close(int32_t handle);
/* Kind 0 day, 2 dusk, 3 night. Gives the number of colours written, 0 when the chart has no such palette. */
int32_t MT_GetPaletteFromChart(int32_t handle, int32_t kind, uint32_t colours[256]);
/* Columns and rows count from 1. Null when the tile cannot be read; freed by MT_FreeTile. */
MtTile* MT_GetHDIBFromChart(int32_t handle, int32_t column, int32_t row, int32_t flags);
void MT_FreeTile(MtTile* tile);
int32_t MT_SetReferenceMode(int32_t handle, int32_t mode);
/* Fill the pixel, or the position, of the point. Non-zero on success. */
int32_t MT_GEO_LatLonToXY(MtBorderPoint* point, const MtChartHeader* header, int32_t flags);
int32_t MT_GEO_XYToLatLon(MtBorderPoint* point, const MtChartHeader* header, int32_t flags);

#ifdef __cplusplus
}
#endif
