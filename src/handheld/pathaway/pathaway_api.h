#pragma once

/* The entry points that the program binds in the outside PathAway kit: "PWDBLIB" exchanges PathAway's waypoint, route
   and track files with the handheld. Texts are 8-bit and end in a zero byte; null stands for none. The calling
   convention is C's. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The kinds of PathAway file. */
#define PATHAWAY_WAYPOINTS 0
#define PATHAWAY_TRACKS 1
#define PATHAWAY_ROUTES 2

int32_t PWDBCEEnum(void* reserved);
int32_t PWDBCEFileEnum(void* reserved);
int32_t PWDBCEDatabaseEnum(void* reserved);
/* Sends the files of that kind from the PC folder `localPath` into the handheld's PathAway folder. 0 on success. */
int32_t PWDBCECopyToDevice(const char* localPath, const char* deviceFolder, int32_t flag, const char* text4,
                           uint16_t kind, uint16_t w6, uint16_t w7, const uint16_t* fieldOrder);
/* Fetches the files of that kind from the handheld's PathAway folder into `localFolder`. 0 on success. */
int32_t PWDBCECopyFromDevice(const char* deviceFolder, const char* text2, const char* localFolder, int32_t flag,
                             const char* text5, uint16_t kind, uint16_t w7, uint16_t w8, uint16_t fieldCount,
                             const uint16_t* fieldOrder);
/* The handheld's PathAway folders: zero-ended names one after another, then an empty name, in a block that
   PWDBMemFree releases. 0 on success. */
int32_t PWDBCEGetFolderInfo(int32_t reserved, char** folders);
/* `status`: 1 PathAway is there and idle, 2 it is not installed, anything else it is running. 0 on success. */
int32_t PWDBCEGetInfo(int32_t reserved, int32_t* status, char* buffer);
void PWDBMemFree(void* block);

#ifdef __cplusplus
}
#endif

/* "PWMapLIB" converts a calibrated bitmap into a PathAway map. */

#ifdef __cplusplus
extern "C" {
#endif

/* Called with three numbers (the second the position, the third the maximum) and the session object; gives 0. */
typedef int32_t (*PWMapProgress)(int32_t first, int32_t position, int32_t maximum, void* session);

/* Converts `bitmapPath` (with its ".JPR" beside it); without `outputPath` the map goes beside the bitmap as ".PRC".
   0 on success. */
int32_t PWMapConvert(const char* bitmapPath, const char* outputPath, uint16_t w3, uint16_t w4, uint16_t w5, uint16_t w6,
                     uint16_t w7, uint16_t w8, const char* t9, const char* t10, const char* t11, const char* t12,
                     int32_t i13, int32_t i14, int32_t i15, uint16_t w16, uint16_t w17);
void PWMapSetProgressCallback(PWMapProgress callback);
void PWMapSetSessionPtr(void* session);

#ifdef __cplusplus
}
#endif
