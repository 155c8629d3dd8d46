#pragma once

/* The entry points that the program binds in the outside chart engine, the component "MTsdk", for the photographs of
   coastal features that some chart products carry. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ChartPhoto ChartPhoto;

enum { PhotoTitle = 0, PhotoDescription = 1, PhotoNote = 2 };

/* The path is UTF-8. Gives null for a file that is no photograph. */
ChartPhoto* PhotoOpen(const char* path);
/* One of the texts above, UTF-8, valid until the photograph is closed; never null. */
const char* PhotoText(ChartPhoto* photo, int32_t which);
void PhotoSize(ChartPhoto* photo, int32_t* width, int32_t* height);
/* Where the photograph was taken, and the point it looks at, in degrees. */
void PhotoPositions(ChartPhoto* photo, double* latitude, double* longitude, double* targetLatitude,
                    double* targetLongitude);
/* Draws the whole photograph, turned by `angle` degrees, into width x height pixels of 0x00RRGGBB, top row first.
   Gives 0 on success. */
int32_t PhotoDraw(ChartPhoto* photo, int32_t width, int32_t height, double angle, uint32_t* pixels);
void PhotoClose(ChartPhoto* photo);

#ifdef __cplusplus
}
#endif
