// Stands in for the Swiss tile database. A database file is the text "tileMetres scaleThousands metresPerPixel
// [damagedTile [takesOverlay]]"; each tile is a zlib-packed BMP behind 6 bytes, with the pixels of swiss_colours.h, and
// the damaged one is no picture at all. With the word "takesOverlay" the database deletes the ".xol" beside it as it
// opens, as another program might do meanwhile.

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "raster/swiss/swiss_api.h"
#include "swiss_colours.h"

namespace {

// Serves map tiles that are made on request: opening a database only keeps its few figures under a
// handle, and each query draws the tile anew from its number, packs it and hands back the record.
// The handle ties the calls together, and closing it or shutting down drops the figures, after
// which queries return 0.
struct TDatabase {
    int TileMetres = 0, ScaleThousands = 0, DamagedTile = -1;
    double MetresPerPixel = 0;
};

std::map<int32_t, TDatabase> Open_;
int32_t NextHandle = 1;

// Lowest byte first, as BMP headers need whatever the machine's own order.
void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(value >> (8 * i) & 0xFF);
}

std::vector<uint8_t> TileBitmap(const TDatabase& database, int column, int row) {
    const int side = static_cast<int>(database.TileMetres / database.MetresPerPixel);
    // BMP rows are padded to a multiple of 4 bytes: a side of 5 pixels takes 15 bytes and so a
    // stride of 16.
    const int stride = (side * 3 + 3) / 4 * 4;
    std::vector<uint8_t> bmp = {'B', 'M'};
    Put32(bmp, 54 + stride * side);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, side);
    Put32(bmp, side);
    // Two 16-bit fields in one write: 1 plane in the low half, 24 bits a pixel in the high half.
    Put32(bmp, 1 | 24 << 16);
    for (int i = 0; i < 6; ++i) Put32(bmp, 0);
    // A BMP of positive height stores its bottom row first, while `y` counts from the top. Tile
    // rows count northwards, so the top edge lies at (row + 1) tiles: 3000 for row 2 of 1000 m
    // tiles.
    for (int y = side - 1; y >= 0; --y) {
        for (int x = 0; x < side; ++x) {
            const double m = database.MetresPerPixel;
            const uint32_t colour =
                SwissGroundColour(column * database.TileMetres + x * m, (row + 1) * database.TileMetres - y * m, m);
            bmp.push_back(colour & 0xFF);
            bmp.push_back(colour >> 8 & 0xFF);
            bmp.push_back(colour >> 16 & 0xFF);
        }
        bmp.resize(bmp.size() + stride - side * 3, 0);
    }
    return bmp;
}

}  // namespace

int32_t Init(int32_t, int32_t) {
    return 1;
}

// Shutting down lets go of every open database.
int32_t ShutDown(void) {
    Open_.clear();
    return 1;
}

int32_t Open(const char* path) {
    TDatabase database;
    std::ifstream in(path);
    if (!(in >> database.TileMetres >> database.ScaleThousands >> database.MetresPerPixel)) return 0;
    std::string word;
    // Without a tile number `DamagedTile` stays -1, which matches no tile numbered from 0 up.
    if (in >> database.DamagedTile >> word && word == "takesOverlay") {
        const std::string file = path;
        std::remove((file.substr(0, file.find_last_of('.')) + ".xol").c_str());
    }
    Open_[NextHandle] = database;
    return NextHandle++;
}

int32_t Close(int32_t handle) {
    Open_.erase(handle);
    return 1;
}

int32_t GetProfile(int32_t handle, uint8_t profile[16]) {
    const auto found = Open_.find(handle);
    if (found == Open_.end()) return 0;
    const uint16_t tile = found->second.TileMetres;
    const int32_t scale = found->second.ScaleThousands;
    // Bytes 2 and 3 are not written and keep what the caller had there. The tile size must fit in
    // 16 bits.
    std::memcpy(profile, &tile, 2);
    std::memcpy(profile + 4, &scale, 4);
    std::memcpy(profile + 8, &found->second.MetresPerPixel, 8);
    return 1;
}

int32_t GetTile(int32_t handle, const char* query, uint8_t* buffer, int32_t size) {
    const auto found = Open_.find(handle);
    int number = 0;
    if (found == Open_.end() || std::sscanf(query, "SELECT * FROM Tiles WHERE m_id=%d", &number) != 1) return 0;
    const TDatabase& database = found->second;
    // Tiles are numbered row by row: at 1000 m there are 865 in a row, so number 1732 is column 2
    // of row 2.
    const int perRow = static_cast<int>(865000 / database.TileMetres);
    std::vector<uint8_t> record(6, 0);
    if (number == database.DamagedTile) {
        record.insert(record.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    } else {
        const std::vector<uint8_t> bmp = TileBitmap(database, number % perRow, number / perRow);
        uLongf packedSize = compressBound(bmp.size());
        record.resize(6 + packedSize);
        compress(record.data() + 6, &packedSize, bmp.data(), bmp.size());
        record.resize(6 + packedSize);
    }
    // A record too long for the buffer is not copied, but its length is still returned, so the
    // caller must compare the result with `size` before reading the buffer.
    if (static_cast<int32_t>(record.size()) <= size) std::memcpy(buffer, record.data(), record.size());
    return static_cast<int32_t>(record.size());
}
