#pragma once

/* The entry points that the program binds in the outside chart-card library, the component "CvnWgc2".

   Records are little-endian byte layouts; their offsets are given below. A text argument is a pointer to a character
   pointer: the caller points it at a buffer of 512 bytes (64 for sv2386), and the library either fills that buffer
   with a zero-ended text or replaces the pointer by one to a text of its own. Dates are day * 10000 + month * 100 +
   year % 100, times hour * 10000 + minute * 100 + second. Every entry point is a C function; what the program makes of
   each result is said beside its wrapper in chart_card_library.h. */

#include <stdint.h>

/* Where drawing goes in place of a device context: 32-bit pixels 0xAARRGGBB, top row first. */
typedef struct CvnSv2Surface {
    uint32_t* Pixels;
    int32_t Width;
    int32_t Height;
    /* Bytes from one row to the next. */
    int32_t Stride;
} CvnSv2Surface;

/* The night palette: a count, then that many 0x00RRGGBB colours. */
typedef struct CvnSv2Palette {
    uint32_t Count;
    uint32_t Colours[256];
} CvnSv2Palette;

/* Chart information, 1288 bytes: 4 bytes; five 256-byte texts at 4 (description), 260 (code), 516 (name),
   772 (manufacturer) and 1028; 4 bytes at 1284. */
enum { CvnSv2ChartInfoSize = 1288 };

/* A station as the library delivers it and takes it back, 288 bytes: 0 int32 id; 4 text[256] name; 260 uint16 kind
   (5 tide, 6 current); 262 int32 a; 266 int32 b; 272 double c; 280 double d. */
typedef struct CvnSv2StationRecord {
    uint8_t Bytes[288];
} CvnSv2StationRecord;

/* Moon and sun, 68 bytes: date and time pairs of moon rise at 0, moon set at 8, sun rise at 16, sun set at 24; three
   groups of (date, time, kind byte) at 32, 44 and 56. A date of 1000000 or more is "none". */
enum { CvnSv2MoonSunSize = 68 };

/* Called inside the request that asked for the data, with the context that the request was given.
   geo object (>= 269 bytes): 0 uint16 code; 4 int32 id; 8 int32 second number; 12 text[256] name; 268 byte kind.
   geo point (16): two doubles.
   attribute (>= 514, 532 with the pointers): 0 byte code; 258 text[256] name and value apart by a blank, tab or 1;
     from version 4.4.2.2100 on, a pointer to the name text at 516 and to the value text at 524 (64 bits each, as
     pointers are on this system).
   port (288): 0 int32 id; 4 text[256] name; 260 uint16; 262 uint16; 264 latitude, longitude doubles; 280 int32;
     284 int32.
   service (>= 266): 0 int32 code; 4 int32 level (0 a heading); 8 text[256] name; 264 uint16.
   station (288): as CvnSv2StationRecord.
   tide day (64): four events of 16 bytes: 0 byte kind (6 none); 4 time; 8 double height.
   tide step (16): 0 uint16 index; 8 double height.
   current day (128): four events of 32 bytes: 0 byte kind (8 none); 4 time; 8 double speed; 16 double direction;
     24 second time.
   current step (24): 0 uint16 index; 8 double speed in knots; 16 double direction. */
typedef void (*CvnSv2Callback)(const void* record, void* context);

typedef char* CvnSv2Text;

/* The 59 entry points that the program calls: X(entry point, name in messages, result, parameters). */
#define CVN_SV2_ENTRY_POINTS(X)                                                                                        \
    X(sv2110, "sv2LoadEChart", int32_t, (const char* chartPath))                                                       \
    X(sv2200, "sv2GetNumberOfMaps", int32_t, (void))                                                                   \
    X(sv2311, "sv2GetChartExtents", int32_t, (double* a, double* b, double* c, double* d))                             \
    X(sv2344, "sv2GetChartInformation", int32_t,                                                                       \
      (CvnSv2Text * code, CvnSv2Text * description, CvnSv2Text * name, CvnSv2Text * manufacturer, CvnSv2Text * fifth)) \
    X(sv2377, "sv2GetAllSpecifiedFeatureAtGivenPositionExt", int32_t, (int32_t x, int32_t y, int32_t * count))         \
    X(sv2372, "sv2GetFeatureInformation", int32_t,                                                                     \
      (int32_t first, int32_t * code, CvnSv2Text * text1, CvnSv2Text * text2))                                         \
    X(sv2300, "sv2SetViewSize", int32_t, (int32_t width, int32_t height))                                              \
    X(sv2307, "sv2GetRange", int32_t, (double* range))                                                                 \
    X(sv2312, "sv2SetSafetyContourValue", int32_t, (double depth))                                                     \
    X(sv2313, "sv2SetRotationAngle", int32_t, (int32_t degrees))                                                       \
    X(sv2314, "sv2SetOverzoomMode", int32_t, (int32_t mode))                                                           \
    X(sv2336, "sv2SetLightSectorDisplayMode", int32_t, (int32_t on))                                                   \
    X(sv2317, "sv2SetDepthAreaFillMode", int32_t, (int32_t mode))                                                      \
    X(sv2318, "sv2SetCurrentUnitsOfMeasure", int32_t, (int32_t units))                                                 \
    X(sv2337, "sv2SetNoOfDepthTints", int32_t, (int32_t count))                                                        \
    X(sv2437, "sv2SetNoOfDepthTintsAndColours", int32_t, (int32_t count, const int32_t* colours))                      \
    X(sv2319, "sv2SetColoursToUSA", int32_t, (void))                                                                   \
    X(sv2320, "sv2SetColoursToBA", int32_t, (void))                                                                    \
    X(sv2321, "sv2SetChartBoundaryDisplayMode", int32_t, (int32_t on))                                                 \
    X(sv2325, "sv2GetCurrentUnitsOfMeasure", int32_t, (int32_t * units))                                               \
    X(sv2333, "sv2GetSafetyContourValue", int32_t, (double* depth))                                                    \
    X(sv2341, "sv2IsOverzoomed", int32_t, (void))                                                                      \
    X(sv2310, "sv2PixelToGeographicPosition", int32_t, (int32_t x, int32_t y, double* lon, double* lat))               \
    X(sv2340, "sv2GeographicPositionToPixel", int32_t, (double lon, double lat, int32_t* x, int32_t* y))               \
    X(sv2315, "sv2SetLayerOnOrOff", int32_t, (int32_t layer, int32_t on))                                              \
    X(sv2304, "sv2Pan", int32_t, (int32_t dx, int32_t dy))                                                             \
    X(sv2301, "sv2ZoomByAFactor", int32_t, (int32_t factor))                                                           \
    X(sv2342, "sv2CenterAtPosition", int32_t, (double lon, double lat))                                                \
    X(sv2303, "sv2Draw", int32_t, (CvnSv2Surface * surface))                                                           \
    X(sv2302, "sv2AreHarbourGuidesPresent", int32_t, (void))                                                           \
    X(sv2414, "sv2SetLocalTimeOffSet", int32_t, (int32_t seconds))                                                     \
    X(sv2378, "sv2DrawPanoImage", int32_t,                                                                             \
      (CvnSv2Surface * surface, const char* photo, int32_t left, int32_t top, int32_t width, int32_t height))          \
    X(sv2379, "sv2GetPanoFeatureInformation", int32_t,                                                                 \
      (int32_t one, int32_t * code, CvnSv2Text * text1, CvnSv2Text * text2))                                           \
    X(sv2383, "sv2GetPanoramicPhotoCount", int32_t, (uint32_t value))                                                  \
    X(sv2385, "sv2GetPilotbooksCount", int32_t, (int32_t portId))                                                      \
    X(sv2386, "sv2GetPilotbooksData", int32_t, (int32_t index, CvnSv2Text * text))                                     \
    X(sv2387, "sv2DisplayPilotBooks", int32_t,                                                                         \
      (CvnSv2Surface * surface, const char* port, int32_t left, int32_t top, int32_t width, int32_t height))           \
    X(sv2389, "sv2SetAerialphotoMode", int32_t, (int32_t mode))                                                        \
    X(sv2391, "sv2SetAerialphotoBlend", int32_t, (int32_t minusOne, double blend))                                     \
    X(CvnSv2GetMapExtents, "CvnSv2GetMapExtents", int32_t, (double* a, double* b, double* c, double* d))               \
    X(CvnSv2GetLogicalPalette, "CvnSv2GetLogicalPalette", int32_t, (CvnSv2Palette * palette))                          \
    X(CvnSv2SetLogicalPalette, "CvnSv2SetLogicalPalette", int32_t, (const CvnSv2Palette* palette))                     \
    X(CvnSv2GetChartInfo, "CvnSv2GetChartInfo", int32_t, (uint8_t * record))                                           \
    X(CvnSv2SetGeoObjectCallback, "CvnSv2SetGeoObjectCallback", void, (CvnSv2Callback callback))                       \
    X(CvnSv2SetAttrCallback, "CvnSv2SetAttrCallback", void, (CvnSv2Callback callback))                                 \
    X(CvnSv2SetGeoPointCallback, "CvnSv2SetGeoPointCallback", void, (CvnSv2Callback callback))                         \
    X(CvnSv2SetPortObjectCallback, "CvnSv2SetPortObjectCallback", void, (CvnSv2Callback callback))                     \
    X(CvnSv2SetServiceObjectCallback, "CvnSv2SetServiceObjectCallback", void, (CvnSv2Callback callback))               \
    X(CvnSv2SetPortServiceObjectCallback, "CvnSv2SetPortServiceObjectCallback", void, (CvnSv2Callback callback))       \
    X(CvnSv2SetTidePredictionCallbacks, "CvnSv2SetTidePredictionCallbacks", void,                                      \
      (CvnSv2Callback day, CvnSv2Callback step))                                                                       \
    X(CvnSv2SetCurrentPredictionCallbacks, "CvnSv2SetCurrentPredictionCallbacks", void,                                \
      (CvnSv2Callback day, CvnSv2Callback step))                                                                       \
    X(CvnSv2SetStationObjectCallback, "CvnSv2SetStationObjectCallback", void, (CvnSv2Callback callback))               \
    X(CvnSv2GetChartObjects, "CvnSv2GetChartObjects", int32_t, (double lon, double lat, void* context))                \
    X(CvnSv2GetPortObjects, "CvnSv2GetPortObjects", int32_t, (void* context))                                          \
    X(CvnSv2GetServiceObjects, "CvnSv2GetServiceObjects", int32_t, (void* context))                                    \
    X(CvnSv2GetStationObjects, "CvnSv2GetStationObjects", int32_t, (int32_t x, int32_t y, void* context))              \
    X(CvnSv2GetMoonSunInfo, "CvnSv2GetMoonSunInfo", int32_t,                                                           \
      (CvnSv2StationRecord station, int32_t date, int32_t time, uint8_t * moonSun))                                    \
    X(CvnSv2GetTidePrediction, "CvnSv2GetTidePrediction", int32_t,                                                     \
      (int32_t stationId, int32_t date, int32_t time, int32_t hours, void* context, int32_t step))                     \
    X(CvnSv2GetCurrentPredictionEx, "CvnSv2GetCurrentPredictionEx", int32_t,                                           \
      (int32_t stationId, int32_t date, int32_t time, int32_t hours, void* context, int32_t step))

/* Not required: the version of the library file, major * 65536 + minor and release * 65536 + build. */
typedef void CvnSv2GetFileVersionFunction(uint32_t* mostSignificant, uint32_t* leastSignificant);

/* The 65 further entry points that must be there, though the program never calls them. */
// clang-format off
#define CVN_SV2_UNCALLED_ENTRY_POINTS(X) \
    X(sv2100) X(sv2373) X(sv2371) X(sv2309) X(sv2324) X(sv2328) X(sv2330) X(sv2332) \
    X(sv2331) X(sv2334) X(sv2345) X(sv2353) X(sv2323) X(sv2327) X(sv2355) X(sv2335) \
    X(sv2370) X(sv2305) X(sv2306) X(sv2339) X(sv2343) X(sv2140) X(sv2141) X(sv2142) \
    X(sv2143) X(sv2144) X(sv2145) X(sv2146) X(sv2147) X(sv2346) X(sv2347) X(sv2348) \
    X(sv2349) X(sv2352) X(sv2354) X(sv2356) X(sv2357) X(sv2358) X(sv2359) X(sv2338) \
    X(sv2360) X(sv2361) X(sv2362) X(sv2363) X(sv2364) X(sv2365) X(sv2366) X(sv2367) \
    X(sv2368) X(sv2369) X(sv2131) X(sv2380) X(sv2381) X(sv2382) X(sv2384) X(sv2388) \
    X(sv2390) X(sv2392) X(sv2395) X(sv2130) X(CvnSv2SetLocalTimeOffset) X(CvnSv2SetDepthTints) X(CvnSv2SetPresentationColours) X(CvnSv2GetDefaultDllNumber) \
    X(CvnSv2SetHarbourGuidesLanguage)
// clang-format on
