#pragma once

/* The entry points that the program binds in the outside ECW renderer, the component "NCSECWLib". */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EcwView EcwView;

/* The path is UTF-8. Gives null on failure. */
EcwView* EcwOpen(const char* path, int32_t* width, int32_t* height);
/* Draws all bands of an area of the image, stretched to outWidth x outHeight pixels of 0x00RRGGBB, top row first.
   Gives 0 on success. Only one call may run at a time. */
int32_t EcwRender(EcwView* view, int32_t left, int32_t top, int32_t width, int32_t height, int32_t outWidth,
                  int32_t outHeight, uint32_t* pixels);
void EcwClose(EcwView* view);

/* What the image's own header names, as ASCII: which of them `EcwInfoKind` says. The projection is "RAW" or "LOCAL"
   for an image without a map projection of its own, "GEODETIC" for degrees of longitude and latitude, or the name of
   a map projection ("NUTM32" is zone 32 of UTM in the north); the units are "METERS", "FEET" or "DEGREES". Writes at
   most size bytes, the last a zero, and gives 0 on success. */
enum EcwInfoKind { EcwProjection = 0, EcwDatum = 1, EcwUnits = 2 };
int32_t EcwGetInfo(EcwView* view, int32_t kind, char* text, int32_t size);
/* Between the dataset's pixels (column, row) and world coordinates in the image's own projection and units. Give 0 on
   success. */
int32_t EcwDatasetToWorld(EcwView* view, double x, double y, double* worldX, double* worldY);
int32_t EcwWorldToDataset(EcwView* view, double worldX, double worldY, double* x, double* y);
/* The component's own conversion between the image's world coordinates and WGS84 degrees, for every projection and
   datum that it knows. Give 0 on success, and fail for an image that names none. Optional: a renderer without them
   leaves the placing to the program. */
int32_t EcwWorldToLatLong(EcwView* view, double worldX, double worldY, double* latitude, double* longitude);
int32_t EcwLatLongToWorld(EcwView* view, double latitude, double longitude, double* worldX, double* worldY);

#ifdef __cplusplus
}
#endif
