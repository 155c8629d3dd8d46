#pragma once

/* The C interface of the plug-in that reads the Swedish national map sets (".rik"). Shared by the plug-in and the
   program; plain C types only, so that either side may be built alone. */

#include <stdint.h>

#define CVN_RIK_PLUGIN "cvn_rik_reader"

struct CvnRikInfo {
    int32_t Width;
    int32_t Height;
    /* The grid position of the image's top-left corner, in metres, and the metres a pixel. */
    double West;
    double North;
    double Resolution;
    /* The name of the grid: "RT 90 2.5 gon V", "SWEREF 99 TM", or what the set says. */
    char GridName[64];
    /* 0 for true colour. */
    int32_t ColourCount;
    /* 0x00RRGGBB. */
    uint32_t Colours[256];
    /* The denominator of the map's scale. */
    int32_t Scale;
};

#ifdef __cplusplus
extern "C" {
#endif
/* A handle above 0, or 0 when the file is not a set of that format. `format` is the reader's name of the format. */
typedef int32_t (*CvnRikOpenFunction)(const char* path, const char* format);
typedef int32_t (*CvnRikGetInfoFunction)(int32_t handle, struct CvnRikInfo* info);
/* An area of the image, stretched to outWidth x outHeight: one byte a pixel when the set has colours, else 4 bytes of
   0x00RRGGBB; top row first. 1 on success. */
typedef int32_t (*CvnRikReadFunction)(int32_t handle, int32_t left, int32_t top, int32_t width, int32_t height,
                                      int32_t outWidth, int32_t outHeight, void* pixels);
typedef void (*CvnRikCloseFunction)(int32_t handle);
#ifdef __cplusplus
}
#endif
