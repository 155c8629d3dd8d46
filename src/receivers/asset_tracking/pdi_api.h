#pragma once

/* The entry points that the program binds in the framing library of the asset-tracking units, the component
   "pdilink". The library keeps its framing state in a block of PDI_STATE_SIZE bytes that the program owns; of it the
   program reads byte 0 (the result of the last byte received: 2 a complete new frame, 3 a repeated one), byte 2 (the
   length of the frame's data), byte 3 (its sequence byte), bytes 4 on (the data, at most 106) and byte 110 (non-zero
   while the transmit side has more bytes), and writes byte 116 (the sequence byte of the frame last received). */

#include <stdint.h>

#define PDI_STATE_SIZE 224

#ifdef __cplusplus
extern "C" {
#endif

/* Prepares one frame around the data. */
void PdiTxFrame(const uint8_t* data, int32_t length, uint8_t* state);
/* The next byte to put on the line. */
uint8_t ProcessPDITransmit(uint8_t* state);
void ProcessPDIReceive(uint8_t byte, uint8_t* state);
void PdiReset(uint8_t* state);

#ifdef __cplusplus
}
#endif
