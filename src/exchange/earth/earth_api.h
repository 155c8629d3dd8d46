#pragma once

/* The entry points that the program binds in the outside globe component, "CorvaneGE". Texts are UTF-8 and
   booleans are 0 or 1. A missing entry point makes its call do nothing. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Called once, later, with 1 when the globe runs inside the host window and 0 when it cannot start. */
typedef void (*GeLoadedCallback)(void* context, int32_t loaded);

/* The host is the native window id of the panel. Gives 1 when the request was accepted. */
int32_t LoadGE(uint64_t hostWindow, GeLoadedCallback loaded, void* context);
void CloseGE(void);
void SetShutDownGE(int32_t closeWithProgram);
/* Width of the view in metres, centre in degrees, heading in degrees. */
void SynchronizeView(double widthMetres, double latitude, double longitude, double rotation);
void LoadKMLData(const char* kml);
void LoadTrackLeg(const char* trackName, const char* iconFile, int32_t lineColor, double startLatitude,
                  double startLongitude, double endLatitude, double endLongitude, int32_t leg, int32_t course,
                  int32_t recording);
/* The position under a pixel of the globe's panel. Gives 1 when the pixel shows the earth. */
int32_t GEPanelXYtoLatLon(int32_t x, int32_t y, double* latitude, double* longitude);
/* The camera's latitude, longitude and height in metres. */
void CameraPoint(double* latitude, double* longitude, double* height);
void SetRotation(double rotation);
int32_t OnMouseWheelW(int32_t step);
/* The layer is the document whose name is the title. */
void SetFeatureVisibility(const char* title, int32_t visible);
void HideAllLoadedKML(void);

#ifdef __cplusplus
}
#endif
