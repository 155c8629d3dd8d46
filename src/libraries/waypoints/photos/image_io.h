#ifndef CVN_IMAGE_IO_H
#define CVN_IMAGE_IO_H

/* What the program asks of the camera maker's component "ImageIO". Paths are UTF-8. */

#ifdef __cplusplus
extern "C" {
#endif

/* Fills `text` with the position that the camera wrote into the photo, or with anything else when it wrote none.
   The result means nothing. */
int ReadImageGPS(const char* path, char* text, int size);
/* Opens a photo for the two calls below, and gives its number of sounds. */
int ParseAudioSegments(const char* path);
int GetAudioSegmentSize(int index);
/* Copies a whole WAV file; not 0 on success. */
int ReadAudioSegment(int index, void* buffer, int size);

#ifdef __cplusplus
}
#endif

#endif
