// Stands in for the vector-map engine. A map is a text file of tab-separated lines:
//   GMF                                 first line
//   extent <west> <north> <south> <east>
//   dataset <family> <code>
//   title <text>, text1 .. text5 <text>  (text2 is the title)
//   error <code>                        the open fails with that code
//   layer <name> <0xBBGGRR>             the features below belong to it
//   line|area|point <lat> <lon> ...
// A raster image (".GVG", or an index file "IK3D.INI" or "NORM.INI") is a text file of the same kind:
//   GVG                                 first line
//   size <width> <height>               in pixels
//   area <west> <north> <east> <south>  longitude is linear across, latitude is Mercator down
//   product <publisher> <product>
//   text1 .. text5 <text>
//   error <code>
// Its picture: red grows with longitude and green with latitude across the area, and blue is 64 or 192 in a
// checkerboard of 0.1 degree cells, so that every pixel tells where it lies.
// A search index holds "city <country> <state> <city> <lon> <lat>" and
// "road <country> <state> <city> <district> <street> <lon> <lat>" lines; a query ending in "*" matches a prefix.
// Built as several libraries, which differ in version and in the entry points they offer.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vector/vmi/vmi_api.h"

#ifndef VMI_DOUBLE_VERSION
// Used when the build doesn't pass its own value; vmiVersion returns it unchanged.
#define VMI_DOUBLE_VERSION 0x0001000A00000000ull
#endif

namespace {

// Kind is the first letter of the line's word: l, a or p. vmiRender chooses how to draw by it.
struct Feature {
    char Kind = 'l';
    std::vector<std::pair<double, double>> Points;  // (lat, lon)
};

// Color stays in the file's order, blue highest, until ToPixel turns it round.
struct Layer {
    std::string Name;
    uint32_t Color = 0;
    std::vector<Feature> Features;
};

// Info points into Texts, so a map must not move once it is open. Files therefore holds it through
// a unique_ptr.
struct Map {
    VmiWorldRect Extent{};
    VmiMapInfo Info{};
    std::string Texts[5];
    std::vector<Layer> Layers;
};

// Converts between image pixels and degrees for the rmi calls. Its Info points into its own Texts,
// so it has to stay in place like a Map. The formulas divide by width, height and extent, which
// OpenRaster has checked.
struct Raster {
    int Width = 0;
    int Height = 0;
    double West = 0, North = 0, East = 0, South = 0;
    RmiImageInfo Info{};
    std::string Texts[5];

    // Grows without limit towards the poles. Only differences are used, so its unit cancels out.
    static double Mercator(double latitude) { return std::log(std::tan(M_PI / 4 + latitude * M_PI / 360)); }
    double X(double longitude) const { return Width * (longitude - West) / (East - West); }
    // North gives 0 and south gives the height. Rows are evenly spaced in Mercator, not in
    // latitude.
    double Y(double latitude) const {
        return Height * (Mercator(North) - Mercator(latitude)) / (Mercator(North) - Mercator(South));
    }
    double Longitude(double x) const { return West + x * (East - West) / Width; }
    // Undoes Y: goes down in Mercator from the north edge, then back to degrees.
    double Latitude(double y) const {
        const double m = Mercator(North) - y * (Mercator(North) - Mercator(South)) / Height;
        return (2 * std::atan(std::exp(m)) - M_PI / 2) * 180 / M_PI;
    }
    // Computes the colour from the place alone, so no pixels are stored. The shares are clamped,
    // so places beyond the area keep the edge's red and green.
    uint32_t Colour(double longitude, double latitude) const {
        const auto share = [](double value) { return static_cast<uint32_t>(std::clamp(value, 0.0, 1.0) * 255); };
        // An even sum of the cell numbers gives 64. At 10.05, 50.05 the cells are 100 and 500, so
        // blue is 64; at 10.15, 50.05 they are 101 and 500, so it is 192. Rounding down keeps the
        // cells equally wide on both sides of zero.
        const bool dark =
            (static_cast<long>(std::floor(longitude * 10)) + static_cast<long>(std::floor(latitude * 10))) % 2 == 0;
        return 0xFF000000u | share((longitude - West) / (East - West)) << 16 |
               share((latitude - South) / (North - South)) << 8 | (dark ? 64u : 192u);
    }
};

// Only the callbacks belong to a session. Open files are shared, so ending a session closes none
// of them.
struct Session {
    VmiMapCallback* MapCallback = nullptr;
    void* MapUser = nullptr;
    VmiLayerCallback* LayerCallback = nullptr;
    void* LayerUser = nullptr;
};

// The fields of one line of a search index; the first is the kind, city or road.
struct Record {
    std::vector<std::string> Fields;
};

// Set by the calls that open maps and rasters, to 0 when they succeed. Other calls leave it alone,
// so it can be read later.
int LastError = 0;
int InitCount = 0;
// Counts vector maps that opened successfully; rasters and failed opens don't count.
int EngineOpens = 0;
int LastScale = 0;
double LastDetailSize = 0;
int Charset = -1;
std::string ImageDir;
std::string DefaultFont;
int NullTexts = 0;
std::map<int, Session> Sessions;
// Ordered by handle, which is the order of opening, so vmiRender paints later maps over earlier
// ones.
std::map<int, std::unique_ptr<Map>> Files;
std::map<int, std::vector<Record>> Indexes;
std::map<int, std::unique_ptr<Raster>> Rasters;
// One counter serves sessions, maps, rasters and indexes, so a handle of one kind is never valid
// as another. It starts at 1 because 0 means failure.
int NextHandle = 1;

// An empty line gives no fields, which callers must check before they look at the first. A tab at
// the end of a line adds no empty field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t')) fields.push_back(field);
    return fields;
}

// Goes on after the first line, which OpenMap has already read. Lines with an unknown word or the
// wrong number of fields are skipped. On failure it returns 0 with LastError set, and no handle is
// used up.
int OpenRaster(std::ifstream& in) {
    auto raster = std::make_unique<Raster>();
    std::string line;
    while (std::getline(in, line)) {
        const auto f = Split(line);
        if (f.empty()) continue;
        // The number conversions throw on text that is no number or is out of range; that becomes
        // error 999.
        try {
            if (f[0] == "size" && f.size() == 3) {
                raster->Width = std::stoi(f[1]);
                raster->Height = std::stoi(f[2]);
            } else if (f[0] == "area" && f.size() == 5) {
                raster->West = std::stod(f[1]);
                raster->North = std::stod(f[2]);
                raster->East = std::stod(f[3]);
                raster->South = std::stod(f[4]);
            } else if (f[0] == "product" && f.size() == 3) {
                raster->Info.Publisher = std::stoi(f[1]);
                raster->Info.Product = std::stoi(f[2]);
            } else if (f[0].rfind("text", 0) == 0 && f[0].size() == 5 && f.size() == 2) {
                // The digit becomes a slot: text3 gives '3' - '1' = 2.
                const int index = f[0][4] - '1';
                if (index >= 0 && index < 5) raster->Texts[index] = f[1];
            } else if (f[0] == "error" && f.size() == 2) {
                LastError = std::stoi(f[1]);
                return 0;
            }
        } catch (const std::exception&) {
            LastError = 999;
            return 0;
        }
    }
    // Also catches a file that lacks its size or area line, since those values start at 0. Past
    // this point the conversions in Raster can't divide by zero.
    if (raster->Width <= 0 || raster->Height <= 0 || raster->East <= raster->West || raster->North <= raster->South) {
        LastError = 203;
        return 0;
    }
    raster->Info.Size = sizeof(RmiImageInfo);
    // Done after reading, when the strings no longer change. An empty text is given as null here,
    // while OpenMap gives an empty string.
    for (int i = 0; i < 5; ++i) raster->Info.Texts[i] = raster->Texts[i].empty() ? nullptr : raster->Texts[i].c_str();
    LastError = 0;
    const int handle = NextHandle++;
    Rasters[handle] = std::move(raster);
    return handle;
}

// Opens either kind of file, told apart by the first line and not by the name. A raster leaves the
// extent unwritten; its area is found through the rmi calls.
int OpenMap(const char* path, VmiWorldRect* extent) {
    std::ifstream in(path ? path : "");
    std::string line;
    if (std::getline(in, line) && line.rfind("GVG", 0) == 0) return OpenRaster(in);
    // A missing or empty file fails at the first read, so it gives the same error as a file of
    // another kind.
    if (in.fail() || line.rfind("GMF", 0) != 0) {
        LastError = 203;
        return 0;
    }
    auto map = std::make_unique<Map>();
    map->Info.Title = nullptr;
    while (std::getline(in, line)) {
        const auto f = Split(line);
        if (f.empty()) continue;
        try {
            if (f[0] == "extent" && f.size() == 5) {
                // South comes before east on this line, unlike the area line of a raster.
                map->Extent = {std::stod(f[1]), std::stod(f[2]), std::stod(f[3]), std::stod(f[4])};
            } else if (f[0] == "dataset" && f.size() == 3) {
                map->Info.Family = std::stoi(f[1]);
                map->Info.Code = std::stoi(f[2]);
            } else if (f[0] == "title" && f.size() == 2) {
                // The same slot as text2, so whichever line comes later wins.
                map->Texts[1] = f[1];
            } else if (f[0].rfind("text", 0) == 0 && f[0].size() == 5 && f.size() == 2) {
                const int index = f[0][4] - '1';
                if (index >= 0 && index < 5) map->Texts[index] = f[1];
            } else if (f[0] == "error" && f.size() == 2) {
                // Ends the open at once; the lines after it are not read.
                LastError = std::stoi(f[1]);
                return 0;
            } else if (f[0] == "layer" && f.size() == 3) {
                // Base 0 lets the number's prefix decide, so 0x0000FF is read as hexadecimal.
                map->Layers.push_back({f[1], static_cast<uint32_t>(std::stoul(f[2], nullptr, 0)), {}});
            } else if ((f[0] == "line" || f[0] == "area" || f[0] == "point") && !map->Layers.empty()) {
                Feature feature{f[0][0], {}};
                // Takes the numbers in pairs and drops a single one left over at the end.
                for (size_t i = 1; i + 1 < f.size(); i += 2)
                    feature.Points.emplace_back(std::stod(f[i]), std::stod(f[i + 1]));
                map->Layers.back().Features.push_back(feature);
            }
        } catch (const std::exception&) {
            LastError = 999;
            return 0;
        }
    }
    // The title stands second so that the order matches the slots of Texts.
    const char** texts[] = {&map->Info.Text1, &map->Info.Title, &map->Info.Text3, &map->Info.Text4, &map->Info.Text5};
    for (int i = 0; i < 5; ++i) *texts[i] = map->Texts[i].c_str();
    if (extent) *extent = map->Extent;
    LastError = 0;
    ++EngineOpens;
    const int handle = NextHandle++;
    Files[handle] = std::move(map);
    return handle;
}

// A handle is in at most one of the two maps, so the second is tried only if the first didn't have
// it. Closing frees the texts that the info pointed to.
int CloseMap(int file) {
    return Files.erase(file) || Rasters.erase(file) ? 1 : 0;
}

// The build without sessions leaves out the raster calls, which are its only users.
[[maybe_unused]] const Raster* FindRaster(int32_t file) {
    const auto found = Rasters.find(file);
    return found == Rasters.end() ? nullptr : found->second.get();
}

// Swaps red and blue and makes the pixel opaque: 0x0000FF becomes 0xFFFF0000.
uint32_t ToPixel(uint32_t bgr) {
    return 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

// Draws into the caller's canvas, which must outlive it. Every pixel goes through Plot, so the
// shapes may reach beyond the clip.
struct Painter {
    VmiCanvas& Canvas;
    VmiPixelRect Clip;
    /// Lines are two pixels wide on the screen, and as wide for the eye on paper.
    int Width = 2;

    // Right and bottom are exclusive. Both the clip and the canvas are tested, since the clip may
    // be larger than the canvas. The stride is in bytes, hence the step through a char pointer.
    void Plot(long long x, long long y, uint32_t color) const {
        if (x < Clip.Left || y < Clip.Top || x >= Clip.Right || y >= Clip.Bottom) return;
        if (x < 0 || y < 0 || x >= Canvas.Width || y >= Canvas.Height) return;
        reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(Canvas.Pixels) + y * Canvas.Stride)[x] = color;
    }
    /// In 64 bits, since a point far off the canvas comes as the least or greatest int.
    void Line(long long x0, long long y0, long long x1, long long y1, uint32_t color) const {
        const long long dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // Bresenham's method: the error tells whether the next step goes along x, along y or along
        // both, using whole numbers only.
        long long error = dx + dy;
        // The limit bounds the time for a line whose end lies very far away; such a line stops
        // after 100000 steps.
        for (int steps = 0; steps < 100000; ++steps) {
            // Puts a square of Width pixels at each step. For a width of 2 it covers the offsets
            // -1 and 0.
            for (int dy = 0; dy < Width; ++dy)
                for (int dx = 0; dx < Width; ++dx) Plot(x0 + dx - Width / 2, y0 + dy - Width / 2, color);
            if (x0 == x1 && y0 == y1) break;
            const long long e2 = 2 * error;
            if (e2 >= dy) error += dy, x0 += sx;
            if (e2 <= dx) error += dx, y0 += sy;
        }
    }
    // Fills row by row between pairs of edge crossings, so an area that overlaps itself gets holes
    // by the even-odd rule. The last point is joined to the first, so the file needn't repeat it.
    void Area(const std::vector<std::pair<int, int>>& points, uint32_t color) const {
        const int top = std::max(Clip.Top, 0), bottom = std::min(Clip.Bottom, Canvas.Height);
        for (int y = top; y < bottom; ++y) {
            std::vector<double> crossings;
            for (size_t i = 0; i < points.size(); ++i) {
                const auto [xa, ya] = points[i];
                const auto [xb, yb] = points[(i + 1) % points.size()];
                // Counting only one end of an edge makes a corner on the row count once for edges
                // that pass through it. A level edge never qualifies, so the division by yb - ya
                // can't be by zero.
                if ((ya <= y) != (yb <= y)) crossings.push_back(xa + double(y - ya) * (xb - xa) / (yb - ya));
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Limiting the span to the clip here avoids walking over pixels that Plot would
                // reject.
                const int from = std::max<int>(std::ceil(crossings[i]), Clip.Left);
                const int to = std::min<int>(std::floor(crossings[i + 1]), Clip.Right - 1);
                for (int x = from; x <= to; ++x) Plot(x, y, color);
            }
        }
    }
};

// Ignores case. A null or empty query matches anything, and so does a lone "*". "lon*" matches
// "London", while "lon" doesn't.
bool Matches(const std::string& value, const char* query) {
    if (!query || !*query) return true;
    std::string q(query);
    const bool prefix = !q.empty() && q.back() == '*';
    if (prefix) q.pop_back();
    // Comparing lengths first also keeps the loop below inside the value.
    if (prefix ? value.size() < q.size() : value.size() != q.size()) return false;
    for (size_t i = 0; i < q.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(value[i])) != std::tolower(static_cast<unsigned char>(q[i])))
            return false;
    }
    return true;
}

// The queries must come in the order of the file's fields. Each match adds its fields except the
// kind, one a line, ending with longitude and latitude. No match gives an empty text, not null,
// and the caller frees it with seFreeString.
char* Answer(int search, const char* kind, std::vector<const char*> queries) {
    std::string answer;
    for (const Record& record : Indexes[search]) {
        if (record.Fields[0] != kind || record.Fields.size() != queries.size() + 3) continue;
        bool all = true;
        for (size_t i = 0; i < queries.size(); ++i) all = all && Matches(record.Fields[i + 1], queries[i]);
        if (!all) continue;
        for (size_t i = 1; i < record.Fields.size(); ++i) answer += record.Fields[i] + "\n";
    }
    // Allocated with malloc because seFreeString releases it with free.
    char* text = static_cast<char*>(std::malloc(answer.size() + 1));
    std::memcpy(text, answer.c_str(), answer.size() + 1);
    return text;
}

}  // namespace

extern "C" {

uint64_t vmiVersion(void) {
    return VMI_DOUBLE_VERSION;
}
void vmiInit(void) {
    ++InitCount;
}
void vmiExit(void) {}
int32_t vmiBeginSession(void) {
    const int session = NextHandle++;
    Sessions[session] = {};
    return session;
}
// Returns 0 for a session that isn't open, so a second end of the same session can be noticed.
int32_t vmiEndSession(int32_t session) {
    return Sessions.erase(session) ? 1 : 0;
}
int32_t vmiGetLastError(void) {
    return LastError;
}
#ifdef VMI_DOUBLE_SESSIONLESS
// The older form, without the session.
int32_t OpenWithoutSession(const char* path, const char* /*lookup*/, VmiWorldRect* extent) __asm__("vmiOpenFile");
// The label on the declaration exports this as vmiOpenFile, though its C++ name and its parameters
// differ from the form with a session.
int32_t OpenWithoutSession(const char* path, const char* /*lookup*/, VmiWorldRect* extent) {
    return OpenMap(path, extent);
}
int32_t CloseWithoutSession(int32_t file) __asm__("vmiCloseFile");
int32_t CloseWithoutSession(int32_t file) {
    return CloseMap(file);
}
#else
// An unknown session fails with 201 before the file is touched.
int32_t vmiOpenFile(int32_t session, const char* path, const char* /*lookup*/, VmiWorldRect* extent) {
    if (!Sessions.count(session)) {
        LastError = 201;
        return 0;
    }
    return OpenMap(path, extent);
}
// Needs a live session, so files have to be closed before their session ends.
int32_t vmiCloseFile(int32_t session, int32_t file) {
    return Sessions.count(session) ? CloseMap(file) : 0;
}
#endif

// Draws all open vector maps, not one chosen by the caller. The map callback turns each point into
// a pixel, so it must be set for a meaningful picture; the layer callback may hide or recolour
// layers. Scale and detail size don't affect the drawing and are only recorded.
int32_t vmiRender(int32_t session, VmiCanvas* canvas, const VmiPixelRect* pixels, const VmiWorldRect* area,
                  int32_t scale, double detailSize, double resolution) {
    const auto found = Sessions.find(session);
    if (found == Sessions.end() || !canvas || !pixels || !area) return 0;
    const Session& s = found->second;
    LastScale = scale;
    LastDetailSize = detailSize;
    // The rectangle serves as the clip. Lines keep at least 2 pixels: a resolution of 3 gives 6,
    // one of 0.5 still gives 2.
    const Painter painter{*canvas, *pixels, std::max(2, static_cast<int>(std::lround(2 * resolution)))};
    for (const auto& [handle, map] : Files) {
        for (const Layer& layer : map->Layers) {
            VmiLayerStyle style{};
            style.Color = -1;
            // A zero from the callback skips the layer. The style's colour counts only if the
            // callback sets OverrideColor.
            if (s.LayerCallback && !s.LayerCallback(s.LayerUser, 1, layer.Name.c_str(), &style)) continue;
            const uint32_t color = ToPixel(style.OverrideColor ? static_cast<uint32_t>(style.Color) : layer.Color);
            for (const Feature& feature : layer.Features) {
                std::vector<std::pair<int, int>> points;
                for (auto [lat, lon] : feature.Points) {
                    // Only points are dropped outside the area. Lines and areas keep their outer
                    // corners, since leaving them out would bend the shape inside; Painter cuts
                    // off the rest.
                    if (lon < area->West || lon > area->East || lat < area->South || lat > area->North) {
                        if (feature.Kind == 'p') continue;
                    }
                    int32_t x = 0, y = 0;
                    if (s.MapCallback) s.MapCallback(s.MapUser, 1, &lon, &lat, &x, &y);
                    points.emplace_back(x, y);
                }
                if (feature.Kind == 'a' && points.size() >= 3) {
                    painter.Area(points, color);
                } else if (feature.Kind == 'l') {
                    // Starts at the second point, so a line of one point draws nothing.
                    for (size_t i = 1; i < points.size(); ++i)
                        painter.Line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second,
                                     color);
                } else {
                    for (auto [x, y] : points) {
                        for (int dy = -2; dy <= 2; ++dy)
                            for (int dx = -2; dx <= 2; ++dx) painter.Plot(x + dx, y + dy, color);
                    }
                }
            }
        }
    }
    // Tells the callback that the layers are done. The style is null in this call, so a callback
    // must look at the event number before it touches the style.
    if (s.LayerCallback) s.LayerCallback(s.LayerUser, 2, "", nullptr);
    return 1;
}

// The user pointer is handed back unchanged at each call and must stay valid as long as the
// callback is set. A null callback is allowed, since vmiRender checks for it.
int32_t vmiSetMapCB(int32_t session, VmiMapCallback* callback, void* user) {
    Sessions[session].MapCallback = callback;
    Sessions[session].MapUser = user;
    return 1;
}
int32_t vmiSetLayerCB(int32_t session, VmiLayerCallback* callback, void* user) {
    Sessions[session].LayerCallback = callback;
    Sessions[session].LayerUser = user;
    return 1;
}
void vmiSetDefaultFont(const char* name, int32_t points, int32_t weight) {
    DefaultFont = std::string(name) + "," + std::to_string(points) + "," + std::to_string(weight);
}
void vmiSetLineNamesFont(const char*, int32_t, int32_t) {}
void vmiSetLabelsFont(const char*, int32_t, int32_t) {}
int32_t vmiSetCharset(int32_t charset) {
    Charset = charset;
    return 1;
}
// Null clears the folder.
void vmiSetImageDir(const char* folder) {
    ImageDir = folder ? folder : "";
}
// The info belongs to the map and ends with it at closing. A raster's handle gives null here;
// rmiGetInfo serves those.
const VmiMapInfo* vmiGetInfo(int32_t file) {
    const auto found = Files.find(file);
    return found == Files.end() ? nullptr : &found->second->Info;
}
int32_t vmiHasLookup(int32_t) {
    return 0;
}
// Null agrees with vmiHasLookup, which reports no lookup for any file.
char* vmiLookupPoint(int32_t, double, double) {
    return nullptr;
}
char* vmiLookupLine(int32_t, double, double) {
    return nullptr;
}
void vmiFreeString(char* text) {
    std::free(text);
}

// Reads the whole index into memory, so the file may change or go away afterwards. A failed open
// returns 0 and leaves LastError as it was.
int32_t seOpenFile(const char* path) {
    std::ifstream in(path ? path : "");
    if (!in) return 0;
    const int handle = NextHandle++;
    std::string line;
    while (std::getline(in, line)) {
        auto fields = Split(line);
        if (!fields.empty()) Indexes[handle].push_back({fields});
    }
    // Gives a file without records an entry too, so that each handle returned stands in the map.
    Indexes[handle];
    return handle;
}
void seCloseFile(int32_t search) {
    Indexes.erase(search);
}
// Turns the arguments into the order of the file, from country down to city.
char* seFindCity(int32_t search, const char* city, const char* state, const char* country) {
    return Answer(search, "city", {country, state, city});
}
#ifndef VMI_DOUBLE_WITHOUT_ROADS
char* seFindRoad(int32_t search, const char* street, const char* district, const char* city, const char* state,
                 const char* country) {
    // Restarted for each query, so the count concerns the last one only. A search by street alone
    // with null for the rest gives 4.
    NullTexts = 0;
    for (const char* text : {street, district, city, state, country}) NullTexts += text == nullptr;
    return Answer(search, "road", {country, state, city, district, street});
}
#endif
void seFreeString(char* text) {
    std::free(text);
}

#ifndef VMI_DOUBLE_SESSIONLESS
// An engine without the session has no raster calls.
const void* rmiGetInfo(int32_t file) {
    const Raster* raster = FindRaster(file);
    return raster ? &raster->Info : nullptr;
}
// Right and bottom are the width and height, so they are exclusive.
int32_t rmiGetImageRect(int32_t file, VmiPixelRect* rect) {
    const Raster* raster = FindRaster(file);
    if (!raster || !rect) return 0;
    *rect = {0, 0, raster->Width, raster->Height};
    return 1;
}
// X is the longitude and Y the latitude. Pixels outside the image are converted as well, by
// extending the same formulas.
int32_t rmiMapImageToWorld(int32_t file, const RmiPoint* image, RmiWorldPoint* world) {
    const Raster* raster = FindRaster(file);
    if (!raster || !image || !world) return 0;
    *world = {raster->Longitude(image->X), raster->Latitude(image->Y)};
    return 1;
}
// Latitudes near the poles are refused because Mercator runs off to infinity there. Places outside
// the image still succeed and may give negative pixels.
int32_t rmiMapWorldToImage(int32_t file, const RmiWorldPoint* world, RmiPoint* image) {
    const Raster* raster = FindRaster(file);
    if (!raster || !world || !image || std::abs(world->Y) >= 89.9) return 0;
    *image = {static_cast<int32_t>(std::lround(raster->X(world->X))),
              static_cast<int32_t>(std::lround(raster->Y(world->Y)))};
    return 1;
}
// The target is a part of the image in its own pixels, and it is stretched over the clip on the
// canvas. With a target 200 wide and a clip 100 wide, both from 0, column 10 shows image position
// 10.5 * 200 / 100 = 21.
int32_t rmiRenderImage(int32_t file, VmiCanvas* canvas, const VmiPixelRect* target, const VmiPixelRect* clip, int32_t) {
    const Raster* raster = FindRaster(file);
    if (!raster || !canvas || !target || !clip) return 0;
    const int tw = target->Right - target->Left, th = target->Bottom - target->Top;
    const int cw = clip->Right - clip->Left, ch = clip->Bottom - clip->Top;
    if (tw <= 0 || th <= 0 || cw <= 0 || ch <= 0) return 0;
    // Only rows on the canvas are painted, but positions are still counted from the clip's own
    // top, so a clip that begins off the canvas keeps its scale.
    for (int y = std::max(clip->Top, 0); y < std::min(clip->Bottom, canvas->Height); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(canvas->Pixels) + y * canvas->Stride);
        const double latitude = raster->Latitude(target->Top + (y - clip->Top + 0.5) * th / ch);
        for (int x = std::max(clip->Left, 0); x < std::min(clip->Right, canvas->Width); ++x) {
            line[x] = raster->Colour(raster->Longitude(target->Left + (x - clip->Left + 0.5) * tw / cw), latitude);
        }
    }
    return 1;
}
#endif

// What the tests ask of the double.
int32_t vmiDoubleInitCount(void) {
    return InitCount;
}
int32_t vmiDoubleEngineOpens(void) {
    return EngineOpens;
}
int32_t vmiDoubleLastScale(void) {
    return LastScale;
}
// Concerns the last road query; a city query doesn't change it.
int32_t vmiDoubleNullTexts(void) {
    return NullTexts;
}
int32_t vmiDoubleCharset(void) {
    return Charset;
}
// Counts the rasters still open, so a test can tell whether each one was closed.
int32_t vmiDoubleOpenRasters(void) {
    return static_cast<int32_t>(Rasters.size());
}
// The pointer holds only until the next vmiSetImageDir.
const char* vmiDoubleImageDir(void) {
    return ImageDir.c_str();
}
}
