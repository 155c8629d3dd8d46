// Stands in for the street-map controls. It draws a grey sheet, streets every 0.01 degree (whole degrees when zoomed
// out) where its data folders are set, and a red square of 5 x 5 pixels at a landmark: STREETS_LANDMARK "lat lon" in
// the control's degrees. A query within the radius (metres) of the landmark answers STREETS_ANSWER. STREETS_FAIL names
// an entry point that fails. STREETS_FIND "lat lon" is where the find dialog goes. Built once for each control;
// STREET_DOUBLE_SOUTH_AFRICA chooses the coverage.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "vector/streets/street_control_api.h"

namespace {

#ifdef STREET_DOUBLE_SOUTH_AFRICA
// West, north, east, south, in the order that Fit takes.
constexpr double Whole[4] = {16.4, -22.0, 33.0, -35.0};
// Latitude before longitude, like the environment variables; the extents have longitude first.
constexpr double DefaultLandmark[2] = {-33.9249, 18.4241};
#else
constexpr double Whole[4] = {-125.0, 49.5, -66.5, 24.5};
constexpr double DefaultLandmark[2] = {40.7484, -73.9857};
#endif

// The variable is read at each call, so a test can make one call fail and let the next succeed.
// Only one entry point can fail at a time, and the name must match exactly.
bool Fails(const char* entryPoint) {
    const char* failing = std::getenv("STREETS_FAIL");
    return failing && std::strcmp(failing, entryPoint) == 0;
}

// The fallback goes in first, so an unset variable leaves a complete pair.
void ReadPair(const char* variable, const double fallback[2], double out[2]) {
    out[0] = fallback[0];
    out[1] = fallback[1];
    if (const char* text = std::getenv(variable)) std::istringstream(text) >> out[0] >> out[1];
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// One control's settings and the area it shows. Fit is what changes the area after creation; a new
// size or aspect is only stored and takes effect at the next Fit.
struct StreetControl {
    int Width = 100;
    int Height = 100;
    double West = Whole[0];
    double North = Whole[1];
    double East = Whole[2];
    double South = Whole[3];
    double Aspect = 1;
    // The names known from the start. StreetSetSwitch may add others, and only Load_City changes
    // the picture.
    std::map<std::string, int> Switches{
        {"Load_Air", 1},      {"Load_City", 1},  {"Load_County", 1}, {"Load_Highway", 1}, {"Load_Hydro", 1},
        {"Load_Landmark", 1}, {"Load_State", 1}, {"Shade_Cnty", 0},  {"Shade_Mcd", 0},    {"Shade_Plc", 0},
        {"Shade_State", 0},   {"AutoQuery", 1},  {"AutoConfig", 1},  {"Visible", 1}};
    std::map<std::string, std::string> Texts;

    // True only if all three paths are set and are folders at this moment. StreetDrawTo asks again
    // for each picture, so the order in which paths are set doesn't matter.
    bool HasData() const {
        for (const char* name : {"Path_states", "Path_data1", "Path_data3"}) {
            const auto text = Texts.find(name);
            if (text == Texts.end() || !IsFolder(text->second)) return false;
        }
        return true;
    }

    /// Shows at least the area, with latitude degrees per pixel the aspect times the longitude degrees.
    void Fit(double west, double north, double east, double south) {
        // The larger need wins, so the other direction gets extra room. For an area 2 degrees wide
        // and 1 high in 100 x 100 pixels at aspect 1, that is max(0.02, 0.01) = 0.02, and the view
        // becomes 2 x 2 degrees around the same middle.
        const double perPixel = std::max((east - west) / Width, (north - south) / (Height * Aspect));
        const double middleLon = (west + east) / 2;
        const double middleLat = (north + south) / 2;
        West = middleLon - perPixel * Width / 2;
        East = middleLon + perPixel * Width / 2;
        North = middleLat + perPixel * Aspect * Height / 2;
        South = middleLat - perPixel * Aspect * Height / 2;
    }
};

// The caller owns the control and gives it back to StreetDestroy.
StreetControl* StreetCreate(void) {
    return Fails("StreetCreate") ? nullptr : new StreetControl;
}

void StreetDestroy(StreetControl* control) {
    delete control;
}

// Any nonzero value is stored as 1. An unknown name is accepted and can be read back afterwards.
int32_t StreetSetSwitch(StreetControl* control, const char* name, int32_t on) {
    if (Fails("StreetSetSwitch")) return -1;
    control->Switches[name] = on != 0;
    return 0;
}

// An unknown name gives -2 and leaves the output untouched.
int32_t StreetGetSwitch(StreetControl* control, const char* name, int32_t* on) {
    const auto found = control->Switches.find(name);
    if (found == control->Switches.end()) return -2;
    *on = found->second;
    return 0;
}

// Only Screen_Aspect is kept; other names succeed without effect. The aspect must be positive
// because Fit divides by it, and the negated test also stops a value that is not a number.
int32_t StreetSetNumber(StreetControl* control, const char* name, double value) {
    if (std::strcmp(name, "Screen_Aspect") == 0) {
        if (!(value > 0)) return -2;
        control->Aspect = value;
    }
    return 0;
}

// Succeeds for any name and doesn't look at the folder; HasData does that when drawing. The value
// must not be null, since a std::string is made from it.
int32_t StreetSetText(StreetControl* control, const char* name, const char* value) {
    control->Texts[name] = value;
    return 0;
}

// Zero or less is refused because Fit divides by both sizes.
int32_t StreetSetViewSize(StreetControl* control, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return -2;
    control->Width = width;
    control->Height = height;
    return 0;
}

// An empty or reversed area gives -2, the same as a failure asked for by the environment. The area
// shown afterwards may be larger than the one given, so callers should read it back with
// StreetGetView.
int32_t StreetSetExtent(StreetControl* control, double west, double north, double east, double south) {
    if (Fails("StreetSetExtent") || !(east > west) || !(north > south)) return -2;
    control->Fit(west, north, east, south);
    return 0;
}

int32_t StreetGetView(StreetControl* control, double* west, double* north, double* east, double* south) {
    *west = control->West;
    *north = control->North;
    *east = control->East;
    *south = control->South;
    return 0;
}

int32_t StreetShowWhole(StreetControl* control) {
    control->Fit(Whole[0], Whole[1], Whole[2], Whole[3]);
    return 0;
}

// Moves the view to the place and keeps its span, so the zoom stays. Fit may still widen it if the
// size or aspect has changed since the last fit.
int32_t StreetShowFindDialog(StreetControl* control) {
    double place[2];
    ReadPair("STREETS_FIND", DefaultLandmark, place);
    const double halfLat = (control->North - control->South) / 2;
    const double halfLon = (control->East - control->West) / 2;
    control->Fit(place[1] - halfLon, place[0] + halfLat, place[1] + halfLon, place[0] - halfLat);
    return 0;
}

// Stretches the shown area over the given width and height, which need not equal the view size.
// The stride counts pixels, not bytes.
int32_t StreetDrawTo(StreetControl* control, uint32_t* pixels, int32_t width, int32_t height, int32_t stride) {
    if (Fails("StreetDrawTo")) return -5;
    double landmark[2];
    ReadPair("STREETS_LANDMARK", DefaultLandmark, landmark);
    const bool data = control->HasData();
    const double lonPerPixel = (control->East - control->West) / width;
    const double latPerPixel = (control->North - control->South) / height;
    const double landmarkX = (landmark[1] - control->West) / lonPerPixel;
    const double landmarkY = (control->North - landmark[0]) / latPerPixel;
    // Streets every 0.01 degree once they can be told apart, else a graticule of whole degrees.
    const double cell = std::max(lonPerPixel, latPerPixel) < 0.002 ? 0.01 : 1.0;
    // The pixel size is a parameter because it can differ between the axes. The smaller of the two
    // distances also catches degrees just below a multiple of the cell.
    const auto onStreet = [cell](double degrees, double perPixel) {
        const double offset = std::fmod(std::abs(degrees), cell);
        return std::min(offset, cell - offset) < perPixel / 2;
    };
    for (int32_t y = 0; y < height; ++y) {
        const double latitude = control->North - (y + 0.5) * latPerPixel;
        for (int32_t x = 0; x < width; ++x) {
            const double longitude = control->West + (x + 0.5) * lonPerPixel;
            uint32_t colour = data ? 0xFFF2EFE9 : 0xFFC0C0C0;
            // Without data the sheet stays plain, and switching Load_City off removes the streets
            // but keeps the lighter background.
            if (data && control->Switches["Load_City"] &&
                (onStreet(latitude, latPerPixel) || onStreet(longitude, lonPerPixel)))
                colour = 0xFF5A5A5A;
            // Drawn last and without asking for data, so the landmark shows where a place falls
            // even on the plain sheet.
            if (std::abs(x + 0.5 - landmarkX) <= 2.5 && std::abs(y + 0.5 - landmarkY) <= 2.5) colour = 0xFFFF0000;
            pixels[y * stride + x] = colour;
        }
    }
    return 0;
}

// Takes longitude first, unlike the landmark. Outside the radius the answer is empty, with length
// 0 and result 0. The length is that of the whole answer even if the copy was cut to size - 1
// characters.
int32_t StreetQuery(StreetControl*, double longitude, double latitude, double radius, char* result, int32_t size,
                    int32_t* length) {
    double landmark[2];
    ReadPair("STREETS_LANDMARK", DefaultLandmark, landmark);
    // A flat approximation with 111120 metres a degree, where longitude shrinks by the cosine of
    // the landmark's latitude. A point 0.001 degree north is 111 metres away: a radius of 100
    // misses it, 150 finds it.
    const double metres = std::hypot((latitude - landmark[0]) * 111120,
                                     (longitude - landmark[1]) * 111120 * std::cos(landmark[0] * M_PI / 180));
    const char* answer = std::getenv("STREETS_ANSWER");
    const std::string text = metres <= radius ? (answer ? answer : "Main Street\tRoad\tN/A\t10001") : "";
    *length = static_cast<int32_t>(text.size());
    if (size > 0) {
        const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(result, text.data(), copied);
        result[copied] = '\0';
    }
    return 0;
}
