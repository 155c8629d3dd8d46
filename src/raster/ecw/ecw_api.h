#pragma once

/* The entry points that the program binds in the outside ECW renderer, the component "NCSECWLib". */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct EcwView EcwView;

/* The path is UTF-8. Gives null on failure. */
EcwView* EcwOpen(const char* path, int32_t* width, int32_t* height);
/* Draws all bands of an area of the image, stretched to outWidth x outHeight pixels of 0x00RRGGBB, top row first.
   Gives 0 on success. Only one call may run at a time. */
int32_t EcwRender(EcwView* view, int32_t left, int32_t top, int32_t width, int32_t height, int32_t outWidth,
                  int32_t outHeight, uint32_t* pixels);
void EcwClose(EcwView* view);

#ifdef __cplusplus
}
#endif
