// Stands in for the framing library of the tracking units. Its frames are 0x7E, the data length, a sequence byte,
// the sequence byte acknowledged, the data, and the XOR of all bytes after the 0x7E. A frame of no data only
// acknowledges. The state block keeps, besides the bytes the program reads: 1 the bytes of the frame being received,
// 111 its XOR, 112 the sequence of the last new frame, 113 whether there was one, 117 the length of the frame to
// send, 118 the next sequence to send, 119 the bytes of it sent, and from 120 the frame to send.

#include <cstring>

#include "receivers/asset_tracking/pdi_api.h"

namespace {

constexpr int Outgoing = 120;
constexpr int MaxData = PDI_STATE_SIZE - Outgoing - 5;

void Prepare(uint8_t* state, const uint8_t* data, int length) {
    uint8_t* frame = state + Outgoing;
    frame[0] = 0x7E;
    frame[1] = static_cast<uint8_t>(length);
    frame[2] = length > 0 ? state[118]++ : 0;
    frame[3] = state[116];
    if (length > 0) std::memcpy(frame + 4, data, length);
    uint8_t sum = 0;
    for (int index = 1; index < length + 4; ++index) sum ^= frame[index];
    frame[length + 4] = sum;
    state[117] = static_cast<uint8_t>(length + 5);
    state[119] = 0;
}

}  // namespace

void PdiReset(uint8_t* state) {
    std::memset(state, 0, PDI_STATE_SIZE);
}

void PdiTxFrame(const uint8_t* data, int32_t length, uint8_t* state) {
    Prepare(state, data, length > MaxData ? MaxData : length);
}

uint8_t ProcessPDITransmit(uint8_t* state) {
    if (state[117] == 0) Prepare(state, nullptr, 0);
    const uint8_t byte = state[Outgoing + state[119]++];
    state[110] = state[119] < state[117];
    if (!state[110]) state[117] = 0;
    return byte;
}

void ProcessPDIReceive(uint8_t byte, uint8_t* state) {
    state[0] = 0;
    uint8_t& received = state[1];
    if (received == 0) {
        if (byte == 0x7E) received = 1;
        state[111] = 0;
        return;
    }
    if (received == 1) state[2] = byte;
    if (received == 2) state[3] = byte;
    if (received >= 4 && received < 4 + state[2]) state[4 + received - 4] = byte;
    const bool last = received == 4 + state[2];
    if (!last) {
        state[111] ^= byte;
        ++received;
        return;
    }
    received = 0;
    if (byte != state[111]) return;
    if (state[2] == 0 || (state[113] && state[112] == state[3])) {
        state[0] = 3;
        return;
    }
    state[112] = state[3];
    state[113] = 1;
    state[0] = 2;
}
