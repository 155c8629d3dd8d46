#pragma once

/* The entry points that the program binds in the outside map upload component "sendg", which copies IMG maps into
   a Garmin receiver's map memory. Every call gives 1 on success or a negative code:
   -1 not initialised, -2 connection failed, -3 not connected, -4 cancelled, -5 no file, -10 other failure. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* usb is 1 for the USB link, 0 for a serial port; port is "USB" or the serial port's device name ("/dev/ttyUSB0");
   key is the fixed text SE_CONNECT_KEY. */
int32_t se_connect(int32_t usb, const char* port, const char* key);
int32_t se_disconnect(void);
int32_t se_get_id(void);
/* Bytes of map memory that are free. */
int32_t se_get_memory(void);
/* A text that describes the receiver; the component keeps it. */
const char* se_get_version(void);
int32_t se_erase_memory(void);
/* The map is sent as part of the named map set. Paths and names are UTF-8. */
int32_t se_add_file(const char* path, const char* map_set);
/* Called with the bytes sent so far; gives 0 to cancel. */
typedef int32_t (*se_progress)(int32_t sent, int32_t unused);
int32_t se_upload(se_progress progress, int32_t line_speed);
int32_t se_upload_no_callback(int32_t line_speed);

#define SE_CONNECT_KEY "CORVANE"

#ifdef __cplusplus
}
#endif
