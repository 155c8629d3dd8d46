#pragma once

/* The entry points that the program binds in the outside terrain-mesh library, the component "TrennikLib". Its
   rectangles are four doubles in Mercator metres: minimum X, minimum Y, maximum X, maximum Y. Its vertices and normals
   are three floats each. Texts are UTF-8 and end in NUL. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero on success. */
int32_t InitTrennikLib(int32_t module, int32_t a, int32_t b, int32_t c, int32_t d);
void ShutDownTrennikLib(void);

/* Makes the dataset current. Non-zero on success. */
int32_t OpenDataset(const char* path);
int32_t CloseDataset(void);
/* The folder of the current dataset's tiles. */
void SetDataPath(const char* folder);
void GetDatasetExtents(double* rectangle);
/* Optional: the point to which the current dataset's vertices are relative. */
void GetDatasetOrigin(double* x, double* y);
double GetDatasetResolution(void);
int32_t GetDatasetTileNum(void);
/* Writes at most `capacity` tile numbers of the tiles that meet the rectangle; gives how many it wrote. */
int32_t GetTilesInRect(const double* rectangle, int32_t level, int32_t* tiles, int32_t capacity);
void BeginNewRefinement(void);
int32_t LoadTile(int32_t tile);
int32_t ReleaseTile(int32_t tile);
/* Of the tile at that place in the last list of GetTilesInRect. Non-zero on success. */
int32_t GetTileExtents(int32_t index, double* rectangle);
float GetZValue(double x, double y);
int32_t GetZProfile(const double* from, const double* to, int32_t count, float* heights);
/* Writes at most `capacity` vertices, three to a triangle, relative to the dataset's origin; gives how many it wrote,
   or a negative number on failure. */
int32_t RefineTileMesh(int32_t tile, float* vertices, float* normals, int32_t reserved1, int32_t reserved2,
                       int32_t capacity);
int32_t SetCameraPos(float x, float y, float z);
int32_t SetCameraViewDirection(float x, float y, float z);
int32_t SetFieldOfViewParams(float horizontal, float vertical, int32_t pixels);
/* Optional. */
void SetScreenError(float pixels);
float GetScreenError(void);

#ifdef __cplusplus
}
#endif
