// Stands in for the wrist-GPS kit. The watch is the tab-separated text file x9_watch.txt in HOME, read when the kit
// is loaded:
//   settings <zone in quarter hours>       search <watches>       put <result of writing a route>
//   route <name> <second count>            point <name> <latitude e7> <longitude e7> <altitude>
//   track <y> <m> <d> <h> <mi> <s>         tp <y> <m> <d> <h> <mi> <s> <latitude e7> <longitude e7> <alt> <cm/s> <0.1
//   deg> badroute                               (the header of the route before it cannot be read)
//   hold <file>                            (the search for watches waits until that file is in HOME, at most 30 s)
// Without that file the kit refuses to load. A route that is written goes to x9_put.txt in HOME: its name and
// count, then a line a point.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "receivers/suunto/x9_api.h"

namespace {

struct TRoutePoint {
    std::string Name;
    int32_t Latitude = 0, Longitude = 0, Altitude = 0;
};
struct TRoute {
    std::string Name;
    // Handed out at offset 24 of the route header. The count at offset 20 comes from Points, so
    // the two may differ.
    int32_t Extra = 0;
    // Makes the header call fail for this route only; it still counts as a route and its points
    // can still be read.
    bool Broken = false;
    std::vector<TRoutePoint> Points;
};
struct TTrackPoint {
    // The first ten values of a "tp" line in file order, from the year to the speed. The heading
    // is kept apart because it goes out in 16 bits, not 32.
    int32_t Fields[10] = {};
    int32_t Heading = 0;
};
struct TTrack {
    int32_t Start[6] = {};
    std::vector<TTrackPoint> Points;
};

// The state behind all the kit's calls. Unless the file says otherwise, one watch is found and
// writing a route gives 0.
struct TWatch {
    int32_t Zone = 0, Watches = 1, PutResult = 0;
    std::string Hold;
    std::vector<TRoute> Routes;
    std::vector<TTrack> Tracks;
} Watch;

std::string HomeFile(const char* name) {
    const char* home = std::getenv("HOME");
    // Without HOME the files are looked for in the current folder.
    return std::string(home ? home : ".") + "/" + name;
}

// The type of the value decides how many bytes are written, so callers cast where the width
// matters. Copying bytes also works at offsets that are not aligned for the type.
template <class T>
void Put(uint8_t* bytes, int offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

template <class T>
T Get(const uint8_t* bytes, int offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

void PutName(uint8_t* bytes, const std::string& name) {
    // Copies at most 19 characters, and strncpy adds no zero after a name that fills them. The
    // caller must have cleared the record, whose 20th byte then ends the name.
    std::strncpy(reinterpret_cast<char*>(bytes), name.c_str(), 19);
}

}  // namespace

int32_t X9LoadKit(const char*) {
    std::ifstream file(HomeFile("x9_watch.txt"));
    if (!file) return -1;
    // Loading again forgets the watch read before. From here on, "point" and "badroute" lines
    // belong to the last route and "tp" lines to the last track, so that route or track must stand
    // above them in the file.
    Watch = {};
    std::string line;
    while (std::getline(file, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        // A blank line has no cells and is skipped.
        if (fields.empty()) continue;
        // A missing or empty number reads as 0, so trailing fields can be left out. Names are
        // fetched with at(), which throws when the field is missing.
        const auto number = [&](std::size_t index) {
            return index < fields.size() ? std::atoi(fields[index].c_str()) : 0;
        };
        const std::string& kind = fields[0];
        if (kind == "settings") Watch.Zone = number(1);
        if (kind == "search") Watch.Watches = number(1);
        if (kind == "put") Watch.PutResult = number(1);
        if (kind == "hold") Watch.Hold = fields.at(1);
        if (kind == "route") Watch.Routes.push_back({fields.at(1), number(2), false, {}});
        if (kind == "badroute") Watch.Routes.back().Broken = true;
        if (kind == "point") Watch.Routes.back().Points.push_back({fields.at(1), number(2), number(3), number(4)});
        if (kind == "track") {
            TTrack track;
            for (int index = 0; index < 6; ++index) track.Start[index] = number(1 + index);
            Watch.Tracks.push_back(track);
        }
        if (kind == "tp") {
            TTrackPoint point;
            for (int index = 0; index < 10; ++index) point.Fields[index] = number(1 + index);
            point.Heading = number(11);
            Watch.Tracks.back().Points.push_back(point);
        }
    }
    return 0;
}

int32_t X9SearchOnPorts(void) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 30s;
    // Without a "hold" line this returns at once. Otherwise it looks for the file every 5 ms, and
    // when the 30 s are over it gives the number of watches all the same.
    while (!Watch.Hold.empty() && !std::filesystem::exists(HomeFile(Watch.Hold.c_str())) &&
           std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(5ms);
    }
    return Watch.Watches;
}

int32_t X9GetSettings(uint8_t* settings) {
    // Everything but the zone at offset 4 reads as zero.
    std::memset(settings, 0, X9_SETTINGS_SIZE);
    Put(settings, 4, Watch.Zone);
    return 0;
}

int32_t X9GetTrackCount(void) {
    return static_cast<int32_t>(Watch.Tracks.size());
}

int32_t X9GetTrackHeader(int32_t track, uint8_t* header) {
    // Tracks and routes are numbered from 1, so track 1 is Tracks[0]. A number out of range gives
    // 1 and leaves the caller's buffer as it was.
    if (track < 1 || track > X9GetTrackCount()) return 1;
    std::memset(header, 0, X9_TRACK_HEADER_SIZE);
    const TTrack& source = Watch.Tracks[track - 1];
    for (int index = 0; index < 6; ++index) Put(header, 4 * index, source.Start[index]);
    // The six start values fill bytes 0 to 23, and the point count follows them.
    Put(header, 24, static_cast<int32_t>(source.Points.size()));
    return 0;
}

int32_t X9GetTrackPoints(int32_t track, uint8_t* points, int32_t capacity) {
    if (track < 1 || track > X9GetTrackCount()) return 1;
    const TTrack& source = Watch.Tracks[track - 1];
    // Copies the smaller of capacity and the points there are. With capacity 2 and 5 points, the
    // first 2 are written. Bytes that no field covers keep what the caller had in them.
    for (int32_t index = 0; index < capacity && index < static_cast<int32_t>(source.Points.size()); ++index) {
        uint8_t* record = points + index * X9_TRACK_POINT_SIZE;
        for (int field = 0; field < 10; ++field) Put(record, 4 * field, source.Points[index].Fields[field]);
        // The ten values before it end at byte 39. The heading takes two bytes, in tenths of a
        // degree: 2705 stands for 270.5.
        Put(record, 40, static_cast<uint16_t>(source.Points[index].Heading));
    }
    return 0;
}

int32_t X9GetRouteCount(void) {
    return static_cast<int32_t>(Watch.Routes.size());
}

int32_t X9GetRouteHeader(int32_t route, uint8_t* header) {
    if (route < 1 || route > X9GetRouteCount() || Watch.Routes[route - 1].Broken) return 1;
    // Has to come before PutName, which relies on a zero behind the name.
    std::memset(header, 0, X9_ROUTE_HEADER_SIZE);
    const TRoute& source = Watch.Routes[route - 1];
    PutName(header, source.Name);
    Put(header, 20, static_cast<int32_t>(source.Points.size()));
    Put(header, 24, source.Extra);
    return 0;
}

int32_t X9GetRoutePoints(int32_t route, uint8_t* points, int32_t capacity) {
    if (route < 1 || route > X9GetRouteCount()) return 1;
    const TRoute& source = Watch.Routes[route - 1];
    // Clears the whole capacity, not just the records filled below. This ends the names and leaves
    // unused records zero.
    std::memset(points, 0, static_cast<std::size_t>(capacity) * X9_ROUTE_POINT_SIZE);
    for (int32_t index = 0; index < capacity && index < static_cast<int32_t>(source.Points.size()); ++index) {
        uint8_t* record = points + index * X9_ROUTE_POINT_SIZE;
        PutName(record, source.Points[index].Name);
        Put(record, 20, source.Points[index].Latitude);
        Put(record, 24, source.Points[index].Longitude);
        Put(record, 28, source.Points[index].Altitude);
    }
    return 0;
}

int32_t X9PutRoute(const uint8_t* header, const uint8_t* points) {
    // Opening the file empties it, so it holds the last route written. It is written even when
    // PutResult reports a failure.
    std::ofstream file(HomeFile("x9_put.txt"));
    const int32_t count = Get<int32_t>(header, 20);
    // The name is printed up to its first zero byte, so the caller has to end it within its field.
    // The count at offset 20 decides how many point records are read.
    file << reinterpret_cast<const char*>(header) << '\t' << count << '\n';
    for (int32_t index = 0; index < count; ++index) {
        const uint8_t* record = points + index * X9_ROUTE_POINT_SIZE;
        file << reinterpret_cast<const char*>(record) << '\t' << Get<int32_t>(record, 20) << '\t'
             << Get<int32_t>(record, 24) << '\t' << Get<int32_t>(record, 28) << '\n';
    }
    return Watch.PutResult;
}
