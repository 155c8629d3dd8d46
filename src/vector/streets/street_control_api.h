#pragma once

/* The entry points that the program binds in the outside street-map controls: "MapPro40" for the streets of the
   United States and "SMAP" for those of South Africa. Both speak this one interface. Every call but the first gives
   0 on success. Degrees are those of the control's own datum. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StreetControl StreetControl;

/* Gives null on failure. The control is hidden: it only draws into pixels that it is given. */
StreetControl* StreetCreate(void);
void StreetDestroy(StreetControl* control);

/* Switches by name: "AutoConfig", "AutoQuery", "Visible", "Load_Air", "Load_City", "Load_County", "Load_Highway",
   "Load_Hydro", "Load_Landmark", "Load_State", "Shade_Cnty", "Shade_Mcd", "Shade_Plc", "Shade_State". */
int32_t StreetSetSwitch(StreetControl* control, const char* name, int32_t on);
int32_t StreetGetSwitch(StreetControl* control, const char* name, int32_t* on);
/* Numbers by name: "Screen_Aspect", "Mapmode", "Color" (0x00RRGGBB), "BevelOuter", "Cursor". */
int32_t StreetSetNumber(StreetControl* control, const char* name, double value);
/* Folders by name, UTF-8: "Path_states", "Path_data1", "Path_data2", "Path_data3". */
int32_t StreetSetText(StreetControl* control, const char* name, const char* value);

int32_t StreetSetViewSize(StreetControl* control, int32_t width, int32_t height);
/* The control may widen the extent to its own proportions; StreetGetView then gives the one that it shows. */
int32_t StreetSetExtent(StreetControl* control, double west, double north, double east, double south);
int32_t StreetGetView(StreetControl* control, double* west, double* north, double* east, double* south);
/* The whole coverage of the data. */
int32_t StreetShowWhole(StreetControl* control);
/* Lets the user pick a place and leaves the view there. */
int32_t StreetShowFindDialog(StreetControl* control);
/* Draws the current view into width x height pixels of 0xFFRRGGBB, top row first, `stride` pixels a row. */
int32_t StreetDrawTo(StreetControl* control, uint32_t* pixels, int32_t width, int32_t height, int32_t stride);
/* Describes what lies within `radius` of the position: tab-separated fields, UTF-8, NUL-ended, into `result` of
   `size` bytes. Gives the length that the whole answer needs in `length`. */
int32_t StreetQuery(StreetControl* control, double longitude, double latitude, double radius, char* result,
                    int32_t size, int32_t* length);

#ifdef __cplusplus
}
#endif
