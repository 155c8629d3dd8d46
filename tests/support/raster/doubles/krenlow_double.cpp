// Stands in for the Pendrel map engine. Its maps are the files "<name>.kmp" of the folders it is told of, each the
// text "width height north west south east scale"; a map lies in latitude and longitude between those edges, and
// its pixel (x, y) is red x / 4 mod 256, green y / 4 mod 256 and blue 64. It draws in two rounds.

#include <dirent.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "raster/krenlow/krenlow_api.h"

// Keeps a set of folders and, whenever one is added or removed, scans them all afresh to rebuild
// the list of maps that lookups by name go through. Opening a map copies its entry under a new
// handle, and drawing, coordinate conversion and scale work from that copy, so a later scan leaves
// an opened map as it was. A full picture takes one `MapShowInit` and then two calls of `MapShow`,
// the first of which asks for the second. All of this state is shared by the whole process.
int32_t MapMLCheckDrives(int32_t);

namespace {

struct TMap {
    std::string Name;
    std::string Path;
    int Width = 0, Height = 0, Scale = 0;
    double North = 0, West = 0, South = 0, East = 0;
};

std::set<std::string> Folders;
std::vector<TMap> Found;
std::string Names;
std::map<int32_t, TMap> Open;
std::map<int32_t, int> Rounds;
int32_t NextHandle = 1;
int32_t LastError = 0;

// The pointer goes into `Found`, so it holds only until the next scan. Where two folders have a
// map of the same name, the one scanned first wins.
const TMap* FindMap(const char* name) {
    for (const TMap& map : Found) {
        if (map.Name == name) return &map;
    }
    return nullptr;
}

}  // namespace

int32_t MapInit(int32_t) {
    return 1;
}

int32_t MapSetMode(int32_t, int32_t) {
    return 1;
}

int32_t MapAdmInit(int32_t) {
    return 1;
}

int32_t MapAdmActualize(int32_t) {
    return 1;
}

int32_t MapMLIncludeVolume(int32_t group, const char* folder) {
    Folders.insert(folder);
    return MapMLCheckDrives(group);
}

int32_t MapMLExcludeVolume(int32_t group, const char* folder) {
    Folders.erase(folder);
    return MapMLCheckDrives(group);
}

int32_t MapMLCheckDrives(int32_t) {
    Found.clear();
    for (const std::string& folder : Folders) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            // Five characters are the least that leave a name before the ending: ".kmp" alone is
            // passed over.
            if (file.size() < 5 || file.substr(file.size() - 4) != ".kmp") continue;
            TMap map;
            map.Name = file.substr(0, file.size() - 4);
            map.Path = folder + (folder.back() == '/' ? "" : "/") + file;
            std::ifstream in(map.Path);
            if (in >> map.Width >> map.Height >> map.North >> map.West >> map.South >> map.East >> map.Scale) {
                Found.push_back(map);
            }
        }
        closedir(dir);
    }
    return 1;
}

int32_t MapMLGetMapCount(int32_t, int32_t* count) {
    *count = static_cast<int32_t>(Found.size());
    return 1;
}

const char* MapMLGrpAvail(int32_t, const char*, int32_t, int32_t, int32_t) {
    Names.clear();
    // Each name ends in a zero byte, and the string's own terminator adds one more, which marks
    // the end of the list: maps "a" and "b" give a, 0, b, 0, 0.
    for (const TMap& map : Found) Names += map.Name + '\0';
    return Names.data();
}

int32_t MapMLOpen(int32_t, const char* name, int32_t, int32_t, int32_t, int32_t) {
    const TMap* map = FindMap(name);
    if (!map) {
        // Handles start at 1, so 0 can only mean failure. A later success does not reset the
        // error.
        LastError = 7;
        return 0;
    }
    Open[NextHandle] = *map;
    return NextHandle++;
}

int32_t MapGetError(void) {
    return LastError;
}

int32_t MapClose(int32_t handle) {
    Open.erase(handle);
    return 1;
}

int32_t MapSetGeoDate(int32_t, int32_t) {
    return 1;
}

int32_t MapGetMapInfo(int32_t, const char* name, KrMapInfo* info) {
    const TMap* map = FindMap(name);
    if (!map) return 0;
    *info = KrMapInfo{};
    info->Right = map->Width;
    info->Bottom = map->Height;
    std::strncpy(info->Path, map->Path.c_str(), sizeof info->Path - 1);
    std::strncpy(info->FileName, map->Path.c_str(), sizeof info->FileName - 1);
    // Longitude comes first in each pair, and the corners run north-west, north-east, south-west,
    // south-east.
    const double corners[4][2] = {
        {map->West, map->North}, {map->East, map->North}, {map->West, map->South}, {map->East, map->South}};
    std::memcpy(info->Corners, corners, sizeof corners);
    return 1;
}

int32_t MapShowInit(int32_t handle) {
    Rounds[handle] = 0;
    return 1;
}

int32_t MapShow(int32_t handle, uint32_t* pixels, int32_t width, int32_t height, int32_t, int32_t left, int32_t top) {
    if (!Open.count(handle)) return 0;
    const int round = Rounds[handle]++;
    // With a height of 5, the first round fills rows 0 and 1 and the second rows 2 to 4, so a
    // caller that stops after one round lacks the lower part.
    const int first = round == 0 ? 0 : height / 2;
    const int last = round == 0 ? height / 2 : height;
    for (int y = first; y < last; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[y * width + x] = ((left + x) / 4 % 256) << 16 | ((top + y) / 4 % 256) << 8 | 64;
        }
    }
    return round == 0 ? KrShowAgain : 0;
}

int32_t MapCoordDateTrans(int32_t handle, int32_t from, const double in[2], int32_t, int32_t to, double out[2]) {
    const auto found = Open.find(handle);
    if (found == Open.end()) return 0;
    const TMap& map = found->second;
    if (from == KrMapPixel && to == KrGeographic) {
        // Linear between the edges: on a map 400 pixels wide from 10 to 14 degrees, column 100
        // gives 11. Rows count down from the north edge, hence the subtraction for latitude.
        out[0] = map.West + in[0] / map.Width * (map.East - map.West);
        out[1] = map.North - in[1] / map.Height * (map.North - map.South);
    } else if (from == KrGeographic && to == KrMapPixel) {
        out[0] = (in[0] - map.West) / (map.East - map.West) * map.Width;
        out[1] = (map.North - in[1]) / (map.North - map.South) * map.Height;
    } else {
        return 0;
    }
    return 1;
}

int32_t MapGetScale(int32_t handle) {
    // The check comes first because `Open[handle]` would add an entry for an unknown handle, which
    // would then pass for an open map.
    return Open.count(handle) ? Open[handle].Scale : 0;
}

int32_t MapGetResolution(int32_t handle, int32_t, double* resolution) {
    if (!Open.count(handle)) return 0;
    *resolution = 0.01;
    return 1;
}
