#pragma once

/* The entry points that the program binds in the wrapper of the wrist-GPS kit, the component "x9wrap". The records
   are the kit's, little-endian and packed, of the sizes below. A call gives 0 on success unless it says otherwise. */

#include <stdint.h>

#define X9_SETTINGS_SIZE 60
#define X9_ROUTE_HEADER_SIZE 28
#define X9_ROUTE_POINT_SIZE 32
#define X9_TRACK_HEADER_SIZE 70
#define X9_TRACK_POINT_SIZE 42

#ifdef __cplusplus
extern "C" {
#endif

/* Loads the kit from its path (UTF-8). */
int32_t X9LoadKit(const char* kitPath);
/* Gives the number of watches found. */
int32_t X9SearchOnPorts(void);
int32_t X9GetSettings(uint8_t* settings);
/* Gives the number of tracks. */
int32_t X9GetTrackCount(void);
/* Tracks and routes are numbered from 1. */
int32_t X9GetTrackHeader(int32_t track, uint8_t* header);
/* Fills at most `capacity` points. */
int32_t X9GetTrackPoints(int32_t track, uint8_t* points, int32_t capacity);
/* Gives the number of routes. */
int32_t X9GetRouteCount(void);
int32_t X9GetRouteHeader(int32_t route, uint8_t* header);
int32_t X9GetRoutePoints(int32_t route, uint8_t* points, int32_t capacity);
/* The header's point count says how many points there are. */
int32_t X9PutRoute(const uint8_t* header, const uint8_t* points);

#ifdef __cplusplus
}
#endif
