#pragma once

/* The entry points that the program binds in the two outside libraries of the Swiss map product: the map server
   "mpPixSrv" and the tile database "CHV3". Texts are UTF-8. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The map server. Functions give 0 on failure; GetMPLastError then tells why. */
int32_t InitServer(int32_t a, int32_t b, int32_t c);
int32_t GetMapCount(void);
/* left and top are the Swiss grid easting and northing of the map's top-left corner, in metres. */
int32_t GetMapInfo(int32_t index, int32_t nameSize, char* name, int32_t* width, int32_t* height, int32_t* scale,
                   double* left, double* top, int32_t* dpi);
/* Whether the map's data lie on one of the product's discs. */
int32_t IsMapOnCD(int32_t index);
int32_t GetMapCDFileToRequire(int32_t index, int32_t size, char* file);
int32_t OpenMap(int32_t index);
/* An area of the open map: rows from the top, 3 bytes a pixel (blue, green, red), each row right after the one before.
   Owned by the server until the next call; null on failure. */
const uint8_t* GetData(int32_t left, int32_t top, int32_t width, int32_t height, int32_t quality);
int32_t CloseMap(int32_t index);
int32_t KillServer(void);
int32_t GetMPLastError(void);

/* The tile database. A handle of 0 is none. */
int32_t Init(int32_t flags, int32_t cacheBytes);
int32_t ShutDown(void);
int32_t Open(const char* path);
int32_t Close(int32_t handle);
/* 16 bytes: tile size in metres (16 bits at 0), scale in thousands (32 bits at 4), metres a pixel (double at 8). */
int32_t GetProfile(int32_t handle, uint8_t profile[16]);
/* The size of the record that the query selects, 0 when there is none. A record larger than `size` is not copied. */
int32_t GetTile(int32_t handle, const char* query, uint8_t* buffer, int32_t size);

#ifdef __cplusplus
}
#endif
