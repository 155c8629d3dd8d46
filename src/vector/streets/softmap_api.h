#pragma once

/* The entry points that the program binds in the outside street-map engine "SMMapMaker4". It renders a view into a
   picture file and converts between its pixels and positions. Every call but the first gives 0 on success. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SoftMapEngine SoftMapEngine;

/* Gives null on failure. */
SoftMapEngine* SoftMapCreate(void);
void SoftMapRelease(SoftMapEngine* engine);

int32_t SoftMapHasMap(SoftMapEngine* engine, int32_t* has);
/* The EPSG code of the coordinates that the calls below take and give. */
int32_t SoftMapGetCode(SoftMapEngine* engine, int32_t* code);
int32_t SoftMapSetCode(SoftMapEngine* engine, int32_t code);
/* `status` is 0 when the point could be converted. */
int32_t SoftMapLatLonToPixel(SoftMapEngine* engine, double latitude, double longitude, double* x, double* y,
                             int32_t* status);
int32_t SoftMapPixelToLatLon(SoftMapEngine* engine, double x, double y, double* latitude, double* longitude,
                             int32_t* status);

/* Writes the current view as a BMP file at the path, UTF-8. */
int32_t SoftMapRenderToFile(SoftMapEngine* engine, const char* path);
int32_t SoftMapSetSize(SoftMapEngine* engine, int32_t width, int32_t height);
/* Larger values show a larger area. */
int32_t SoftMapGetScale(SoftMapEngine* engine, int32_t* scale);
/* The scales offered at a position; items count from 1. */
int32_t SoftMapGetScaleCount(SoftMapEngine* engine, double latitude, double longitude, int32_t code, int32_t* count);
int32_t SoftMapGetScaleItem(SoftMapEngine* engine, int32_t index, int32_t* value, int32_t* kind);
/* Centres the view; a scale of 0 keeps the scale. */
int32_t SoftMapSetView(SoftMapEngine* engine, double latitude, double longitude, int32_t code, int32_t redraw,
                       int32_t scale);
/* Mode 0 with factor 1 shows the whole map; mode 1 magnifies by the factor about the centre. */
int32_t SoftMapZoom(SoftMapEngine* engine, int32_t mode, double factor, double latitude, double longitude,
                    int32_t code);
/* The view as a text, UTF-8, NUL-ended, into `text` of `size` bytes; `length` is what the whole text needs. */
int32_t SoftMapSaveView(SoftMapEngine* engine, char* text, int32_t size, int32_t* length);
int32_t SoftMapRestoreView(SoftMapEngine* engine, const char* text);

#ifdef __cplusplus
}
#endif
