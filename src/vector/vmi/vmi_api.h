#pragma once

/* The entry points that the program binds in the outside vector-map engine, the component "vmi". All numbers are
   little-endian; texts are NUL-ended, 8-bit, in the Windows Western code page. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A map rectangle in degrees, in this order in memory. */
typedef struct VmiWorldRect {
    double West;
    double North;
    double South;
    double East;
} VmiWorldRect;

typedef struct VmiPixelRect {
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
} VmiPixelRect;

/* What the engine draws on: 0xAARRGGBB pixels, alpha premultiplied, top row first, `Stride` bytes a row. It stands
   where a device context would. */
typedef struct VmiCanvas {
    uint32_t* Pixels;
    int32_t Width;
    int32_t Height;
    int32_t Stride;
    /* Pixels an inch, across. */
    int32_t DpiX;
} VmiCanvas;

/* The description of an open map, owned by the engine. */
typedef struct VmiMapInfo {
    int32_t Value0;
    int32_t Family;
    int32_t Code;
    int32_t Value3;
    int32_t Value4;
    uint32_t Flags;
    const char* Text1;
    const char* Title;
    const char* Text3;
    const char* Text4;
    const char* Text5;
} VmiMapInfo;

/* How one layer is drawn, 80 bytes. Booleans are -1 for true and 0 for false; colours are 0x00BBGGRR. */
typedef struct VmiLayerStyle {
    int32_t OverrideColor;
    int32_t Color;
    int32_t RoadNames;
    int32_t RoadNameMinScale;
    int32_t RoadNameMaxScale;
    int32_t RoadNameColor;
    int32_t RoadNameBackColor;
    int32_t RoadNamesTransparent;
    int32_t RoadNamesRotate;
    int32_t DisplayFrame;
    int32_t FrameColor;
    int32_t Reserved;
    double FrameWeight;
    int32_t FrameScale;
    int32_t LabelVisible;
    int32_t LabelMinScale;
    int32_t LabelColor;
    int32_t LabelBackColor;
    int32_t LabelTransparent;
} VmiLayerStyle;

/* Kind 1: longitude x and latitude y to the pixel; kind 2 the other way. */
typedef void VmiMapCallback(void* user, int32_t kind, double* x, double* y, int32_t* pixelX, int32_t* pixelY);
/* Kind 1 is asked before a layer is drawn and gives non-zero to draw it; kind 2 tells that all layers are done. */
typedef int32_t VmiLayerCallback(void* user, int32_t kind, const char* layerName, VmiLayerStyle* style);

/* The library's version: major, minor, release and build, 16 bits each, major highest. */
uint64_t vmiVersion(void);
void vmiInit(void);
void vmiExit(void);
int32_t vmiBeginSession(void);
int32_t vmiEndSession(int32_t session);
int32_t vmiGetLastError(void);
/* A library without rmiRenderImage takes these two without the session. */
int32_t vmiOpenFile(int32_t session, const char* path, const char* lookupPath, VmiWorldRect* extent);
int32_t vmiCloseFile(int32_t session, int32_t file);
int32_t vmiRender(int32_t session, VmiCanvas* canvas, const VmiPixelRect* pixels, const VmiWorldRect* area,
                  int32_t scale, double detailSize, double resolution);
int32_t vmiSetMapCB(int32_t session, VmiMapCallback* callback, void* user);
int32_t vmiSetLayerCB(int32_t session, VmiLayerCallback* callback, void* user);
void vmiSetDefaultFont(const char* name, int32_t points, int32_t weight);
void vmiSetLineNamesFont(const char* name, int32_t points, int32_t weight);
void vmiSetLabelsFont(const char* name, int32_t points, int32_t weight);
int32_t vmiSetCharset(int32_t charset);
void vmiSetImageDir(const char* folder);
const VmiMapInfo* vmiGetInfo(int32_t file);
int32_t vmiHasLookup(int32_t file);
char* vmiLookupPoint(int32_t file, double longitude, double latitude);
char* vmiLookupLine(int32_t file, double longitude, double latitude);
void vmiFreeString(char* text);

int32_t seOpenFile(const char* path);
void seCloseFile(int32_t search);
/* Records of fields that each end with a line feed; free them with seFreeString. */
char* seFindCity(int32_t search, const char* city, const char* state, const char* country);
char* seFindRoad(int32_t search, const char* street, const char* district, const char* city, const char* state,
                 const char* country);
void seFreeString(char* text);

typedef struct RmiPoint {
    int32_t X;
    int32_t Y;
} RmiPoint;
typedef struct RmiWorldPoint {
    double X;
    double Y;
} RmiWorldPoint;
/* The information record of a raster image, owned by the engine: its publisher and product, then five texts (the
   second the map's name, the third a note, the fifth its title), each null when absent. */
typedef struct RmiImageInfo {
    int32_t Size;
    int32_t Publisher;
    int32_t Product;
    int32_t Reserved;
    const char* Texts[5];
} RmiImageInfo;
/* Right and bottom of the image rectangle are exclusive. rmiRenderImage draws the image pixels `target` into the
   canvas rectangle `clip`, scaled to fill it. */
const void* rmiGetInfo(int32_t file);
int32_t rmiGetImageRect(int32_t file, VmiPixelRect* rect);
int32_t rmiMapImageToWorld(int32_t file, const RmiPoint* image, RmiWorldPoint* world);
int32_t rmiMapWorldToImage(int32_t file, const RmiWorldPoint* world, RmiPoint* image);
int32_t rmiRenderImage(int32_t file, VmiCanvas* canvas, const VmiPixelRect* target, const VmiPixelRect* clip,
                       int32_t whole);

#ifdef __cplusplus
}
#endif
