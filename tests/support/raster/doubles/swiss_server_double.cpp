// Stands in for the Swiss map server. Its maps are the lines "name width height scale left top dpi" of the file
// "swiss_server.txt" in the home folder, and their pixels are those of swiss_colours.h.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "raster/swiss/swiss_api.h"
#include "swiss_colours.h"

namespace {

struct TMap {
    std::string Name;
    int32_t Width = 0, Height = 0, Scale = 0, Dpi = 0;
    double Left = 0, Top = 0;
};

std::vector<TMap> Maps;
int Active = -1;
std::vector<uint8_t> Data;
int32_t LastError = 0;

std::string HomeFile(const char* name) {
    return std::string(std::getenv("HOME")) + "/" + name;
}

}  // namespace

// The server fails to start while the file "swiss_server_fails.txt" is in the home folder, and a stopped server leaves
// "swiss_server_killed.txt" there.
int32_t InitServer(int32_t, int32_t, int32_t) {
    if (std::ifstream(HomeFile("swiss_server_fails.txt"))) return LastError = 7, 0;
    return 1;
}

// The list is read again each time, as the product's discs may change.
int32_t GetMapCount(void) {
    Maps.clear();
    std::ifstream in(HomeFile("swiss_server.txt"));
    TMap map;
    while (in >> map.Name >> map.Width >> map.Height >> map.Scale >> map.Left >> map.Top >> map.Dpi)
        Maps.push_back(map);
    return static_cast<int32_t>(Maps.size());
}

int32_t GetMapInfo(int32_t index, int32_t nameSize, char* name, int32_t* width, int32_t* height, int32_t* scale,
                   double* left, double* top, int32_t* dpi) {
    if (index < 0 || index >= static_cast<int>(Maps.size())) return LastError = 3, 0;
    const TMap& map = Maps[index];
    std::strncpy(name, map.Name.c_str(), nameSize - 1);
    *width = map.Width;
    *height = map.Height;
    *scale = map.Scale;
    *left = map.Left;
    *top = map.Top;
    *dpi = map.Dpi;
    return 1;
}

int32_t IsMapOnCD(int32_t index) {
    return index >= 0 && index < static_cast<int>(Maps.size());
}

int32_t GetMapCDFileToRequire(int32_t index, int32_t size, char* file) {
    if (index < 0 || index >= static_cast<int>(Maps.size())) return 0;
    // The disc of a map is a file of its name in the home folder, which a test puts there or not.
    std::strncpy(file, HomeFile((Maps[index].Name + ".cd").c_str()).c_str(), size - 1);
    return 1;
}

int32_t OpenMap(int32_t index) {
    if (index < 0 || index >= static_cast<int>(Maps.size())) return LastError = 4, 0;
    Active = index;
    return 1;
}

const uint8_t* GetData(int32_t left, int32_t top, int32_t width, int32_t height, int32_t) {
    if (Active < 0) return nullptr;
    const TMap& map = Maps[Active];
    if (left < 0 || top < 0 || left + width > map.Width || top + height > map.Height) return nullptr;
    const double m = 0.0254 / map.Dpi * map.Scale;
    Data.assign(static_cast<size_t>(width) * height * 3, 0);
    uint8_t* to = Data.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, to += 3) {
            const uint32_t colour = SwissGroundColour(map.Left + (left + x) * m, map.Top - (top + y) * m, m);
            to[0] = colour & 0xFF;
            to[1] = colour >> 8 & 0xFF;
            to[2] = colour >> 16 & 0xFF;
        }
    }
    return Data.data();
}

int32_t CloseMap(int32_t) {
    Active = -1;
    return 1;
}

int32_t KillServer(void) {
    std::ofstream(HomeFile("swiss_server_killed.txt")) << "stopped\n";
    return 1;
}

int32_t GetMPLastError(void) {
    return LastError;
}
