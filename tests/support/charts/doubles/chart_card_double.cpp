// Stands in for the chart-card library. It serves one small chart, whatever the file, as long as the file begins with
// "CVN-SV2-DOUBLE". Lines of the file switch its answers: "refuse" (the chart does not open), "no-guides" (no ports,
// services or stations), "name <text>" (the chart's name) and "maps <south> <west> <north> <east>" (the loaded maps
// cover less than the chart). With CVN_SV2_OLD set it tells an old version, whose
// attributes carry no texts of their own. Points are longitude, latitude.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "charts/cards/chart_card_api.h"

// C linkage keeps the exported names unmangled, so they can be looked up by name, and default
// visibility exports them even in a build that hides symbols.
#define CVN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr double South = 50.00, West = -5.20, North = 50.20, East = -4.90;
constexpr double MetresPerDegreeLat = 110574;
constexpr double Pi = 3.14159265358979323846;
// Shorter than half of 24 hours plus a little, so a day holds one or two returns of each phase.
constexpr double TidePeriodHours = 12.42;

// `Layer` indexes `State.Layers` and must stay within 0 to 255. `Colour` is written to the surface
// as it stands, alpha included.
struct TFeature {
    const char* Name;
    std::uint16_t Code;
    int Layer;
    double Lat, Lon;
    std::vector<const char*> Attributes;
    std::uint32_t Colour;
};

// The order matters twice: hits in `State.AtPixel` are indices into this list, and a later feature
// is drawn over an earlier one. The buoy's attributes cover the separators a reader has to cope
// with: a space, a tab, \x01, an empty value, and no separator at all.
const std::vector<TFeature> Features = {
    {"BOYCAR",
     17,
     88,
     50.100,
     -5.050,
     {"COLOUR 3", "OBJNAM\x01North Cardinal\x01(lit)", "INFORM \x01", "Lit", "SCAMIN\t20000"},
     0xFFE00000},
    {"WRECKS", 159, 92, 50.1012, -5.0490, {"CATWRK 2", "VALSOU 4.5"}, 0xFF202020},
    {"LNDMRK", 74, 64, 50.1201, -5.1001, {"CATLMK 17"}, 0xFF805000},
    {"PANORAMA", 215, 184, 50.1202, -5.1002, {"FILE North Quay.jpg"}, 0xFF00A000},
    {"PORT", 104, 104, 50.118, -5.095, {}, 0xFFC000C0},
    {"TIDE", 144, 144, 50.125, -5.088, {}, 0xFF0000FF},
};

struct TService {
    std::int32_t Code, Level;
    const char* Name;
};

struct TPort {
    std::int32_t Id;
    const char* Name;
    double Lat, Lon;
    std::vector<TService> Services;
};

const std::vector<TPort> Ports = {
    {7, "North Quay", 50.118, -5.095, {{10, 0, "Fuel"}, {11, 1, "Diesel"}, {20, 0, "Water"}}},
    {8, "Fisher's Cove", 50.030, -5.150, {{30, 0, "Slipway"}}},
};

// What the entry points share. Opening a chart resets the guides, name, centre, scale and loaded
// maps; the size, rotation, time offset, layers, palette and callbacks carry over from one chart
// to the next.
struct TState {
    bool Open = false;
    bool Guides = true;
    std::string Name = "North Quay Approaches";
    double CentreLat = (South + North) / 2, CentreLon = (West + East) / 2;
    double MetresPerPixel = 20;
    int Width = 640, Height = 480;
    int Rotation = 0;
    int OffsetSeconds = 0;
    int Units = 2;
    double Safety = 5;
    bool Usa = false;
    bool Layers[256];
    // With a count of zero the drawing falls back on its built-in colours.
    CvnSv2Palette Palette{};
    // The entry of `AtPixel` that sv2372 hands out next.
    int FeatureCursor = 0;
    /// South, west, north and east of the loaded maps, when they cover less than the chart.
    std::optional<std::array<double, 4>> Maps;
    // Indices into `Features`, from the latest sv2377 call.
    std::vector<int> AtPixel;
    // Null until the caller sets them. Each is tested before it is called, so a caller may leave
    // out those it doesn't want.
    CvnSv2Callback GeoObject = nullptr, Attribute = nullptr, GeoPoint = nullptr, Port = nullptr, Service = nullptr,
                   PortService = nullptr, Station = nullptr, TideDay = nullptr, TideStep = nullptr,
                   CurrentDay = nullptr, CurrentStep = nullptr;

    // `Layers` has no initialiser of its own; filling it here makes every layer visible until
    // sv2315 turns one off.
    TState() { std::fill(std::begin(Layers), std::end(Layers), true); }
};

// Shared by the entry points without a lock, so calls must not overlap.
TState State;
/// The charts drawn since the library was loaded, for tests that hold what a view costs.
std::int32_t Renders = 0;

// Taken at the centre's latitude, so it changes as the view moves north or south. At 50.1 N it is
// about 111320 * 0.6414 = 71406 metres.
double MetresPerDegreeLon() {
    return 111320 * std::cos(State.CentreLat * Pi / 180);
}

/// The view is turned so that the bearing `Rotation` points up, about its centre.
void ToPixel(double lon, double lat, int& x, int& y) {
    // First the offset from the centre in pixels, then the turn. In the opening view the wreck
    // lies 3.57 pixels east and 6.63 north of the centre, which gives pixel 324, 233 in a view of
    // 640 x 480.
    const double east = (lon - State.CentreLon) * MetresPerDegreeLon() / State.MetresPerPixel;
    const double north = (lat - State.CentreLat) * MetresPerDegreeLat / State.MetresPerPixel;
    const double turn = State.Rotation * Pi / 180;
    // With a rotation of 90 a point 10 pixels east of the centre lands 10 pixels above it. The
    // sums for y are subtracted because rows count downwards.
    x = static_cast<int>(std::lround(State.Width / 2.0 + east * std::cos(turn) - north * std::sin(turn)));
    y = static_cast<int>(std::lround(State.Height / 2.0 - east * std::sin(turn) - north * std::cos(turn)));
}

// Copies bytes instead of assigning through a cast pointer because some fields are unaligned, such
// as the 32-bit number at offset 262 of a station. The caller must keep offset and size within the
// record.
void Put(std::uint8_t* record, int offset, const void* value, std::size_t size) {
    std::memcpy(record + offset, value, size);
}

// Writes exactly as many bytes as `T` has, so callers name the type wherever a plain literal would
// have another width.
template <class T>
void Put(std::uint8_t* record, int offset, T value) {
    Put(record, offset, &value, sizeof value);
}

// Copies at most `size` - 1 bytes and leaves the last one alone, so the text is terminated only if
// the record was zeroed beforehand.
void PutText(std::uint8_t* record, int offset, const char* text, std::size_t size = 256) {
    std::strncpy(reinterpret_cast<char*>(record + offset), text, size - 1);
}

// Writes into the buffer that `*text` already points at. strncpy fills up with zeros, so all 511
// bytes are written however short the value is, and the buffer must hold them.
void FillText(CvnSv2Text* text, const char* value) {
    std::strncpy(*text, value, 511);
}

bool Inside(double lat, double lon) {
    return lat >= South && lat <= North && lon >= West && lon <= East;
}

// A half-day tide about the chart's datum, in UTC hours since 1 January 2000.
double HoursOf(std::int32_t date, std::int32_t time) {
    // Dates are DDMMYY as a number: 150624 is 15 June 2024, and a leading zero of the day simply
    // falls away.
    const int day = date / 10000, month = date / 100 % 100, year = 2000 + date % 100;
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // (year - 1997) / 4 counts the leap days of earlier years, beginning with 2000. For 150624: 24
    // * 365 + 6 + 151 + 14 = 8931, and the next line adds this year's own leap day to make 8932.
    long days = (year - 2000) * 365L + (year - 1997) / 4 + before[(month + 11) % 12] + day - 1;
    if (month > 2 && year % 4 == 0) ++days;
    // Times are HHMMSS in the caller's local time, so the offset is taken off to reach UTC. 63000
    // with an offset of 3600 gives 23400 - 3600 = 19800 seconds, or 5.5 hours.
    const double seconds = time / 10000 * 3600 + time / 100 % 100 * 60 + time % 100 - State.OffsetSeconds;
    return days * 24.0 + seconds / 3600;
}

// The reverse of the time part of `HoursOf`. It rounds once, to whole seconds, before splitting,
// so neither minutes nor seconds can come out as 60: 13.2575 hours is 47727 seconds, written
// 131527.
std::int32_t LibTime(double hoursIntoDay) {
    const long seconds = std::lround(hoursIntoDay * 3600);
    return static_cast<std::int32_t>(seconds / 3600 * 10000 + seconds / 60 % 60 * 100 + seconds % 60);
}

// Swings between 1.1 and 4.9, with a high 2.5 hours after the start of 2000. `Predict` finds the
// highs and lows from the same 2.5, so the two must change together.
double TideHeight(double hours) {
    return 3.0 + 1.9 * std::cos(2 * Pi * (hours - 2.5) / TidePeriodHours);
}

// Positive on the flood and negative on the ebb, at most 2.4 either way. The peak at 5.0 hours is
// repeated in `Predict`.
double CurrentSpeed(double hours) {
    return 2.4 * std::cos(2 * Pi * (hours - 5.0) / TidePeriodHours);
}

/// The hours into the day at which the phase first and second returns, from `phase` hours.
std::vector<double> Returns(double dayStart, double phase) {
    std::vector<double> found;
    // ceil picks the first return at or after `dayStart`. From 0 with phase 2.5 that gives 2.5 and
    // 14.92; from 24 it gives 27.34 and 39.76, stored as 3.34 and 15.76.
    double t = phase + std::ceil((dayStart - phase) / TidePeriodHours) * TidePeriodHours;
    // The first return comes within 12.42 hours, so the result is never empty. A second is missing
    // when the first comes 11.58 hours or more into the day.
    for (; t < dayStart + 24 && found.size() < 2; t += TidePeriodHours) found.push_back(t - dayStart);
    return found;
}

// Serves tides and currents alike. The day record goes out first, then the steps in order of time,
// all before the call returns. `step` must be positive, which both callers check, because it is
// divided by.
std::int32_t Predict(std::int32_t date, std::int32_t time, std::int32_t hours, void* context, std::int32_t step,
                     bool tide) {
    const double start = HoursOf(date, time);
    const double phase = tide ? 2.5 : 5.0;
    const auto highs = Returns(start, phase);
    // Half a period after a peak the cosine is at its lowest, which is low water for a tide and
    // the strongest ebb for a current.
    const auto lows = Returns(start, phase + TidePeriodHours / 2);
    if (tide && State.TideDay) {
        // Four slots of 16 bytes, two highs and then two lows: the kind at 0, the time at 4 and
        // the height at 8.
        std::uint8_t day[64] = {};
        const double* times[4] = {highs.size() > 0 ? &highs[0] : nullptr, highs.size() > 1 ? &highs[1] : nullptr,
                                  lows.size() > 0 ? &lows[0] : nullptr, lows.size() > 1 ? &lows[1] : nullptr};
        for (int i = 0; i < 4; ++i) {
            // Kind 0 is a high, 1 a low and 6 an empty slot, whose other fields stay zero.
            Put<std::uint8_t>(day, i * 16, times[i] ? (i < 2 ? 0 : 1) : 6);
            if (!times[i]) continue;
            Put<std::int32_t>(day, i * 16 + 4, LibTime(*times[i]));
            Put<double>(day, i * 16 + 8, TideHeight(start + *times[i]));
        }
        State.TideDay(day, context);
    }
    if (!tide && State.CurrentDay) {
        // Four slots of 32 bytes: the kind at 0, the time of the peak at 4, its speed at 8, its
        // direction at 16 and a second time at 24.
        std::uint8_t day[128] = {};
        // Floods and ebbs by turns: 0 and 2 the floods, 1 and 3 the ebbs.
        const double* times[4] = {highs.size() > 0 ? &highs[0] : nullptr, lows.size() > 0 ? &lows[0] : nullptr,
                                  highs.size() > 1 ? &highs[1] : nullptr, lows.size() > 1 ? &lows[1] : nullptr};
        for (int i = 0; i < 4; ++i) {
            // Kind 8 marks an empty slot here, where the tide's record uses 6.
            Put<std::uint8_t>(day, i * 32, times[i] ? (i % 2 == 0 ? 0 : 1) : 8);
            if (!times[i]) continue;
            Put<std::int32_t>(day, i * 32 + 4, LibTime(*times[i]));
            // The speed loses its sign, and the direction on the next line carries it instead: 45
            // for a flood, 225 for an ebb.
            Put<double>(day, i * 32 + 8, std::abs(CurrentSpeed(start + *times[i])));
            Put<double>(day, i * 32 + 16, i % 2 == 0 ? 45.0 : 225.0);
            // A quarter period after the peak the curve crosses zero. fmod brings a time past the
            // end back into the day: a peak at 22.0 gives 25.105, hence 1.105 hours, written
            // 10618.
            Put<std::int32_t>(day, i * 32 + 24, LibTime(std::fmod(*times[i] + TidePeriodHours / 4, 24)));
        }
        State.CurrentDay(day, context);
    }
    // `step` counts units of three minutes. 24 hours with a step of 2 give 1440 / 6 = 240 records;
    // with a step of 7 the division gives 68 and the remainder is dropped.
    const int steps = hours * 60 / (step * 3);
    for (int i = 0; i < steps; ++i) {
        // Worked out from the index each time, so rounding errors don't add up over the steps.
        const double at = start + i * step * 3 / 60.0;
        if (tide && State.TideStep) {
            std::uint8_t record[16] = {};
            Put<std::uint16_t>(record, 0, static_cast<std::uint16_t>(i));
            Put<double>(record, 8, TideHeight(at));
            State.TideStep(record, context);
        } else if (!tide && State.CurrentStep) {
            std::uint8_t record[24] = {};
            const double speed = CurrentSpeed(at);
            Put<std::uint16_t>(record, 0, static_cast<std::uint16_t>(i));
            Put<double>(record, 8, std::abs(speed));
            // Slack water, at a speed of exactly zero, counts as flood.
            Put<double>(record, 16, speed >= 0 ? 45.0 : 225.0);
            State.CurrentStep(record, context);
        }
    }
    return 1;
}

// Clips the rectangle to the surface: a left of -3 with a width of 7 fills columns 0 to 3.
void Fill(CvnSv2Surface* surface, int left, int top, int width, int height, std::uint32_t colour) {
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + width, surface->Width), y1 = std::min(top + height, surface->Height);
    for (int y = y0; y < y1; ++y) {
        // The stride is in bytes, so the row is reached through a char pointer before it is
        // treated as pixels.
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(surface->Pixels) + y * surface->Stride);
        // A rectangle wholly outside, or with a negative width, leaves x1 below x0; the max turns
        // that into an empty range.
        std::fill(row + x0, row + std::max(x0, x1), colour);
    }
}

// Palette colours are made opaque whatever their top byte holds. An index beyond the count gets
// the given colour.
std::uint32_t PaletteOr(int index, std::uint32_t colour) {
    return State.Palette.Count > static_cast<std::uint32_t>(index) ? 0xFF000000 | State.Palette.Colours[index] : colour;
}

}  // namespace

CVN_EXPORT int32_t sv2110(const char* chartPath) {
    std::ifstream file(chartPath);
    std::string line;
    // rfind at position 0 tests for a prefix. A file that can't be read or lacks the mark is
    // turned down before anything changes, so a chart opened earlier stays open.
    if (!std::getline(file, line) || line.rfind("CVN-SV2-DOUBLE", 0) != 0) return 0;
    State.Guides = true;
    State.Name = "North Quay Approaches";
    State.CentreLat = (South + North) / 2, State.CentreLon = (West + East) / 2;
    State.MetresPerPixel = 20;
    State.Maps.reset();
    bool refuse = false;
    // Unknown lines are skipped, among them the run of spaces that pads a short file.
    while (std::getline(file, line)) {
        if (line == "refuse") refuse = true;
        if (line.rfind("maps ", 0) == 0) {
            std::array<double, 4> maps{};
            // Numbers missing from the line stay 0.
            std::istringstream(line.substr(5)) >> maps[0] >> maps[1] >> maps[2] >> maps[3];
            State.Maps = maps;
        }
        if (line == "no-guides") State.Guides = false;
        if (line.rfind("name ", 0) == 0) State.Name = line.substr(5);
    }
    // A refused chart still replaces the name and the view, and closes the chart that was open
    // before.
    State.Open = !refuse;
    return State.Open ? 1 : 0;
}

CVN_EXPORT int32_t sv2200(void) {
    return State.Open ? 1 : 0;
}

CVN_EXPORT int32_t sv2311(double* south, double* west, double* north, double* east) {
    if (!State.Open) return 0;
    *south = South, *west = West, *north = North, *east = East;
    return 1;
}

CVN_EXPORT int32_t sv2344(CvnSv2Text* code, CvnSv2Text* description, CvnSv2Text* name, CvnSv2Text* manufacturer,
                          CvnSv2Text* fifth) {
    if (!State.Open) return 0;
    FillText(code, "SV-TEST-01");
    FillText(description, "Approaches to North Quay");
    // One text in the library's own memory.
    static std::string ownName;
    // Kept in a static string so that the pointer outlives the call. It holds until the next call,
    // which may move or overwrite the text.
    ownName = State.Name;
    *name = ownName.data();
    FillText(manufacturer, "Selvaric");
    FillText(fifth, "Edition 3");
    return 1;
}

// Collects the features within 6 pixels of x, y either way in the current view, for sv2372 to hand
// out. In the opening view the buoy is at 320, 240 and the wreck at 324, 233, so pixel 322, 236
// finds both. The count is written even when no chart is open.
CVN_EXPORT int32_t sv2377(int32_t x, int32_t y, int32_t* count) {
    State.AtPixel.clear();
    State.FeatureCursor = 0;
    for (std::size_t i = 0; i < Features.size(); ++i) {
        int fx = 0, fy = 0;
        ToPixel(Features[i].Lon, Features[i].Lat, fx, fy);
        if (std::abs(fx - x) <= 6 && std::abs(fy - y) <= 6) State.AtPixel.push_back(static_cast<int>(i));
    }
    *count = static_cast<int32_t>(State.AtPixel.size());
    return State.Open ? 1 : 0;
}

// Walks the hits of the latest sv2377 call, one per call; a non-zero `first` starts over. At the
// end it returns 0 and leaves the outputs untouched.
CVN_EXPORT int32_t sv2372(int32_t first, int32_t* code, CvnSv2Text* text1, CvnSv2Text* text2) {
    if (first) State.FeatureCursor = 0;
    if (State.FeatureCursor >= static_cast<int>(State.AtPixel.size())) return 0;
    const TFeature& feature = Features[State.AtPixel[State.FeatureCursor++]];
    *code = feature.Code;
    FillText(text1, feature.Name);
    // Only the first attribute is told. The port and the tide have none and give an empty text.
    FillText(text2, feature.Attributes.empty() ? "" : feature.Attributes[0]);
    return 1;
}

// A refused size leaves the former one in force.
CVN_EXPORT int32_t sv2300(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return 0;
    State.Width = width, State.Height = height;
    return 1;
}

// The height of the view in nautical miles: 20 * 480 / 1852 is about 5.18 at the start. Without a
// chart the answer is -1, where most of its neighbours give 0.
CVN_EXPORT int32_t sv2307(double* range) {
    if (!State.Open) return -1;
    *range = State.MetresPerPixel * State.Height / 1852;
    return 1;
}

CVN_EXPORT int32_t sv2312(double depth) {
    State.Safety = depth;
    return 1;
}

// Takes any number of degrees, since the rotation is used only through its sine and cosine.
CVN_EXPORT int32_t sv2313(int32_t degrees) {
    State.Rotation = degrees;
    return 1;
}

// Accepts the value and keeps nothing of it, like the other setters here with unnamed parameters.
CVN_EXPORT int32_t sv2314(int32_t) {
    return 1;
}

CVN_EXPORT int32_t sv2336(int32_t) {
    return 1;
}

CVN_EXPORT int32_t sv2317(int32_t) {
    return 1;
}

CVN_EXPORT int32_t sv2318(int32_t units) {
    if (units < 2 || units > 4) return 0;
    State.Units = units;
    return 1;
}

CVN_EXPORT int32_t sv2337(int32_t) {
    return 1;
}

CVN_EXPORT int32_t sv2437(int32_t, const int32_t*) {
    return 1;
}

// Changes only the default background of sv2303, and only while the palette has no first colour.
CVN_EXPORT int32_t sv2319(void) {
    State.Usa = true;
    return 1;
}

CVN_EXPORT int32_t sv2320(void) {
    State.Usa = false;
    return 1;
}

CVN_EXPORT int32_t sv2321(int32_t) {
    return 1;
}

CVN_EXPORT int32_t sv2325(int32_t* units) {
    *units = State.Units;
    return 1;
}

CVN_EXPORT int32_t sv2333(double* depth) {
    if (!State.Open) return 0;
    *depth = State.Safety;
    return 1;
}

// Halving from 20 gives 10, 5, 2.5 and 1.25, so this turns to 1 at the fourth zoom in.
CVN_EXPORT int32_t sv2341(void) {
    return State.MetresPerPixel < 2 ? 1 : 0;
}

// The inverse of `ToPixel`, apart from its rounding to whole pixels. In the opening view pixel
// 420, 240 is 100 pixels or 2000 metres east of the centre, about 0.028 degrees of longitude.
CVN_EXPORT int32_t sv2310(int32_t x, int32_t y, double* lon, double* lat) {
    // Pixels far off the chart have no position.
    if (std::abs(x) > 100000 || std::abs(y) > 100000) return 0;
    const double right = x - State.Width / 2.0, up = State.Height / 2.0 - y;
    const double turn = State.Rotation * Pi / 180;
    // The turn of `ToPixel` with the sign of its sines swapped, which undoes it.
    const double east = right * std::cos(turn) + up * std::sin(turn),
                 north = -right * std::sin(turn) + up * std::cos(turn);
    *lon = State.CentreLon + east * State.MetresPerPixel / MetresPerDegreeLon();
    *lat = State.CentreLat + north * State.MetresPerPixel / MetresPerDegreeLat;
    return 1;
}

CVN_EXPORT int32_t sv2340(double lon, double lat, int32_t* x, int32_t* y) {
    // Positions outside the globe give -1, not the 0 that sv2310 gives for pixels far away.
    if (std::abs(lat) > 90 || std::abs(lon) > 180) return -1;
    ToPixel(lon, lat, *x, *y);
    return 1;
}

CVN_EXPORT int32_t sv2315(int32_t layer, int32_t on) {
    // The number indexes `State.Layers`, which has 256 entries.
    if (layer < 0 || layer > 255) return 0;
    State.Layers[layer] = on != 0;
    return 1;
}

CVN_EXPORT int32_t sv2304(int32_t dx, int32_t dy) {
    // Moves by quarters of the view: dx 1 at the start is 160 pixels or 3200 metres. The longitude
    // goes first because its scale depends on the centre's latitude, which the next line changes.
    State.CentreLon += dx * State.Width / 4.0 * State.MetresPerPixel / MetresPerDegreeLon();
    // Subtracted, so a positive dy moves the view south.
    State.CentreLat -= dy * State.Height / 4.0 * State.MetresPerPixel / MetresPerDegreeLat;
    return 1;
}

CVN_EXPORT int32_t sv2301(int32_t factor) {
    // The closest zoom stays where it is, though the call succeeds.
    State.MetresPerPixel = std::clamp(factor < 0 ? State.MetresPerPixel / 2 : State.MetresPerPixel * 2, 1.25, 5120.0);
    return 1;
}

CVN_EXPORT int32_t sv2342(double lon, double lat) {
    State.CentreLon = lon, State.CentreLat = lat;
    return 1;
}

CVN_EXPORT int32_t sv2303(CvnSv2Surface* surface) {
    if (!State.Open || !surface || !surface->Pixels) return 0;
    // Counted only once the checks have passed, so failed calls don't show in the total.
    ++Renders;
    // The order of painting matters: the background covers whatever the surface held, then come
    // shallows, land and features, each over the last.
    Fill(surface, 0, 0, surface->Width, surface->Height, PaletteOr(0, State.Usa ? 0xFFC8E0FF : 0xFFD4EAF7));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Land to the west of -5.15, and the shallows beside it.
    ToPixel(West, North, x0, y0);
    // The two corners span the land from the north-west to the south-east. In the opening view
    // they end at column -37, off the picture; after one zoom out the land fills columns 52 to
    // 140.
    ToPixel(-5.15, South, x1, y1);
    // Twelve pixels wide at any scale, and the only part besides the features that a layer
    // switches.
    if (State.Layers[38]) Fill(surface, x1, y0, 12, y1 - y0, PaletteOr(2, 0xFF9CCBEA));
    Fill(surface, x0, y0, x1 - x0, y1 - y0, PaletteOr(1, 0xFFF5E6B8));
    for (const TFeature& feature : Features) {
        if (!State.Layers[feature.Layer]) continue;
        int x = 0, y = 0;
        ToPixel(feature.Lon, feature.Lat, x, y);
        // A square of 7 x 7 pixels centred on the position. In the opening view the panorama's
        // square hides all but the lowest row of the landmark's.
        Fill(surface, x - 3, y - 3, 7, 7, feature.Colour);
    }
    return 1;
}

CVN_EXPORT int32_t sv2302(void) {
    return State.Open && State.Guides ? 1 : 0;
}

// Up to 14 hours either way. `HoursOf` takes it off local times; a refused offset leaves the
// former one.
CVN_EXPORT int32_t sv2414(int32_t seconds) {
    if (std::abs(seconds) > 14 * 3600) return 0;
    State.OffsetSeconds = seconds;
    return 1;
}

CVN_EXPORT int32_t sv2378(CvnSv2Surface* surface, const char* photo, int32_t left, int32_t top, int32_t width,
                          int32_t height) {
    // The one photo there is, under the name that sv2379 tells and that the panorama's attribute
    // carries.
    if (!surface || std::strcmp(photo, "North Quay.jpg") != 0) return 0;
    // A photo of 800 x 300 pixels: sky above, sea below, never black.
    const int w = std::min(800, width), h = std::min(300, height);
    Fill(surface, left, top, w, h / 2, 0xFF87CEEB);
    // The lower half takes the odd row: a height of 75 gives 37 rows of sky and 38 of sea.
    Fill(surface, left, top + h / 2, w, h - h / 2, 0xFF1E5A8C);
    return 1;
}

// Gives the same photo for any argument; the code is that of the panorama in `Features`.
CVN_EXPORT int32_t sv2379(int32_t, int32_t* code, CvnSv2Text* text1, CvnSv2Text* text2) {
    *code = 215;
    FillText(text1, "North Quay.jpg");
    FillText(text2, "View of the harbour entrance");
    return 1;
}

CVN_EXPORT int32_t sv2383(uint32_t) {
    return 1;
}

CVN_EXPORT int32_t sv2385(int32_t portId) {
    return portId == 7 ? 1 : 0;
}

// There is one text, at index 0; the 0 for any other index ends a caller's loop. The buffer must
// hold 63 bytes.
CVN_EXPORT int32_t sv2386(int32_t index, CvnSv2Text* text) {
    if (index != 0) return 0;
    std::strncpy(*text, "North Quay approaches", 63);
    return 1;
}

CVN_EXPORT int32_t sv2387(CvnSv2Surface* surface, const char*, int32_t left, int32_t top, int32_t width,
                          int32_t height) {
    if (surface) Fill(surface, left, top, width, height, 0xFFF0F0F0);
    return 1;
}

CVN_EXPORT int32_t sv2389(int32_t mode) {
    return mode >= 0 && mode <= 2 ? 1 : 0;
}

CVN_EXPORT int32_t sv2391(int32_t, double blend) {
    // A blend that is not a number fails both comparisons and is refused.
    return blend >= 0 && blend <= 1 ? 1 : 0;
}

CVN_EXPORT int32_t CvnSv2GetMapExtents(double* south, double* west, double* north, double* east) {
    // Without a "maps" line the loaded maps are the whole chart, and without a chart sv2311 gives
    // the 0.
    if (!State.Open || !State.Maps) return sv2311(south, west, north, east);
    *south = (*State.Maps)[0], *west = (*State.Maps)[1], *north = (*State.Maps)[2], *east = (*State.Maps)[3];
    return 1;
}

CVN_EXPORT int32_t CvnSv2GetLogicalPalette(CvnSv2Palette* palette) {
    *palette = State.Palette;
    return 1;
}

CVN_EXPORT int32_t CvnSv2SetLogicalPalette(const CvnSv2Palette* palette) {
    State.Palette = *palette;
    State.Palette.Count = std::min<uint32_t>(State.Palette.Count, 256);
    return 1;
}

CVN_EXPORT int32_t CvnSv2GetChartInfo(uint8_t* record) {
    if (!State.Open) return 0;
    // The record must hold `CvnSv2ChartInfoSize` bytes. Zeroing comes first because `PutText`
    // leaves the last byte of each text alone. The texts follow the number at 4-byte offset 4,
    // every 256 bytes.
    std::memset(record, 0, CvnSv2ChartInfoSize);
    Put<std::int32_t>(record, 0, 1);
    PutText(record, 4, "Approaches to North Quay");
    PutText(record, 260, "SV-TEST-01");
    PutText(record, 516, State.Name.c_str());
    PutText(record, 772, "Selvaric");
    PutText(record, 1028, "Edition 3");
    return 1;
}

// Replaces the former callback, and null switches it off; the other setters work alike.
CVN_EXPORT void CvnSv2SetGeoObjectCallback(CvnSv2Callback callback) {
    State.GeoObject = callback;
}

CVN_EXPORT void CvnSv2SetAttrCallback(CvnSv2Callback callback) {
    State.Attribute = callback;
}

CVN_EXPORT void CvnSv2SetGeoPointCallback(CvnSv2Callback callback) {
    State.GeoPoint = callback;
}

CVN_EXPORT void CvnSv2SetPortObjectCallback(CvnSv2Callback callback) {
    State.Port = callback;
}

CVN_EXPORT void CvnSv2SetServiceObjectCallback(CvnSv2Callback callback) {
    State.Service = callback;
}

CVN_EXPORT void CvnSv2SetPortServiceObjectCallback(CvnSv2Callback callback) {
    State.PortService = callback;
}

CVN_EXPORT void CvnSv2SetTidePredictionCallbacks(CvnSv2Callback day, CvnSv2Callback step) {
    State.TideDay = day, State.TideStep = step;
}

CVN_EXPORT void CvnSv2SetCurrentPredictionCallbacks(CvnSv2Callback day, CvnSv2Callback step) {
    State.CurrentDay = day, State.CurrentStep = step;
}

CVN_EXPORT void CvnSv2SetStationObjectCallback(CvnSv2Callback callback) {
    State.Station = callback;
}

/// Only the double has it.
CVN_EXPORT int32_t CvnSv2DoubleRenderCount(void) {
    return Renders;
}

CVN_EXPORT void CvnSv2GetFileVersion(uint32_t* mostSignificant, uint32_t* leastSignificant) {
    // Read anew at each call, so the variable can change while the library stays loaded.
    const bool old = std::getenv("CVN_SV2_OLD") != nullptr;
    *mostSignificant = 4 << 16 | 4;
    *leastSignificant = old ? 1 << 16 : 2 << 16 | 2100;
}

// Delivers each feature near the position as an object, then its point, then its attributes, and
// returns the number of objects. Attribute records don't name their object, so a receiver must tie
// them to the last one delivered. At the buoy the answer is 3: the buoy, the wreck and the depth
// area.
CVN_EXPORT int32_t CvnSv2GetChartObjects(double lon, double lat, void* context) {
    if (!State.Open || !State.GeoObject) return 0;
    const bool texts = std::getenv("CVN_SV2_OLD") == nullptr;
    int delivered = 0;
    const auto deliver = [&](const char* name, std::uint16_t code, double flat, double flon,
                             const std::vector<const char*>& attributes) {
        // The code is at 0, a number from 1000 up at 4, the position in this delivery at 8 and the
        // name at 12.
        std::uint8_t object[272] = {};
        Put(object, 0, code);
        Put<std::int32_t>(object, 4, 1000 + delivered);
        Put<std::int32_t>(object, 8, delivered);
        PutText(object, 12, name);
        Put<std::uint8_t>(object, 268, 1);
        State.GeoObject(object, context);
        std::uint8_t point[16] = {};
        Put(point, 0, flon);
        Put(point, 8, flat);
        if (State.GeoPoint) State.GeoPoint(point, context);
        for (const char* attribute : attributes) {
            std::uint8_t record[532] = {};
            Put<std::uint8_t>(record, 0, 1);
            PutText(record, 258, attribute);
            // For an old version the field at 516 stays zero, which reads as a null pointer.
            if (texts) {
                // Newer libraries name some attributes in words of their own, and leave the value to the text.
                const std::string whole = attribute;
                // The code ends at the first separator. With none, as in "Lit", the whole text is
                // the code. This `code` hides the number of the same name.
                const std::string code = whole.substr(0, whole.find_first_of(" \t\x01"));
                const char* own = code == "COLOUR" ? "Colour" : code == "OBJNAM" ? "Object name" : "";
                // Stored as 64 bits whatever the size of a pointer. It points at a literal, valid
                // while the library is loaded; codes without words of their own get an empty text,
                // not null.
                Put<std::uint64_t>(record, 516, reinterpret_cast<std::uintptr_t>(own));
            }
            if (State.Attribute) State.Attribute(record, context);
        }
        ++delivered;
    };
    for (const TFeature& feature : Features) {
        if (std::abs(feature.Lat - lat) <= 0.002 && std::abs(feature.Lon - lon) <= 0.003) {
            deliver(feature.Name, feature.Code, feature.Lat, feature.Lon, feature.Attributes);
        }
    }
    // The depth area lies at the position asked for, so any query inside the chart finds at least
    // one object.
    if (Inside(lat, lon)) deliver("DEPARE", 42, lat, lon, {"DRVAL1 5", "DRVAL2 10"});
    return delivered;
}

// Each port is followed at once by its own services, and their records don't name the port: the
// order is what links them. The result counts ports only.
CVN_EXPORT int32_t CvnSv2GetPortObjects(void* context) {
    if (!State.Open || !State.Guides || !State.Port) return 0;
    for (const TPort& port : Ports) {
        std::uint8_t record[288] = {};
        Put(record, 0, port.Id);
        PutText(record, 4, port.Name);
        Put<std::uint16_t>(record, 260, 1);
        Put<std::uint16_t>(record, 262, 2);
        Put(record, 264, port.Lat);
        Put(record, 272, port.Lon);
        Put<std::int32_t>(record, 280, 3);
        Put<std::int32_t>(record, 284, 4);
        State.Port(record, context);
        for (const TService& service : port.Services) {
            std::uint8_t entry[268] = {};
            Put(entry, 0, service.Code);
            Put(entry, 4, service.Level);
            PutText(entry, 8, service.Name);
            if (State.PortService) State.PortService(entry, context);
        }
    }
    return static_cast<int32_t>(Ports.size());
}

CVN_EXPORT int32_t CvnSv2GetServiceObjects(void* context) {
    if (!State.Open || !State.Guides || !State.Service) return 0;
    // "Charts" comes with a negative level, which the library also uses for an item under a heading.
    const TService services[] = {
        {10, 0, "Fuel"}, {11, 1, "Diesel"}, {20, 0, "Water"}, {40, 0, "Chandlery"}, {41, -1, "Charts"}};
    for (const TService& service : services) {
        std::uint8_t entry[268] = {};
        Put(entry, 0, service.Code);
        Put(entry, 4, service.Level);
        PutText(entry, 8, service.Name);
        State.Service(entry, context);
    }
    return static_cast<int32_t>(std::size(services));
}

// All four stations share one position and differ in kind. Only 101 and 201 have predictions; 102
// and 301 let a caller meet a station without any.
CVN_EXPORT int32_t CvnSv2GetStationObjects(int32_t, int32_t, void* context) {
    if (!State.Open || !State.Guides || !State.Station) return 0;
    struct {
        std::int32_t Id;
        const char* Name;
        std::uint16_t Kind;
    } const stations[] = {
        {101, "North Quay Tides", 5}, {102, "Harbour Tides", 5}, {301, "Light vessel", 3}, {201, "Narrows Current", 6}};
    for (const auto& station : stations) {
        std::uint8_t record[288] = {};
        Put(record, 0, station.Id);
        PutText(record, 4, station.Name);
        Put(record, 260, station.Kind);
        // The 16-bit kind ends at 262, so this number and the next sit unaligned.
        Put<std::int32_t>(record, 262, station.Id * 10);
        Put<std::int32_t>(record, 266, station.Id * 20);
        Put<double>(record, 272, 50.118);
        Put<double>(record, 280, -5.095);
        State.Station(record, context);
    }
    return static_cast<int32_t>(std::size(stations));
}

CVN_EXPORT int32_t CvnSv2GetMoonSunInfo(CvnSv2StationRecord station, int32_t date, int32_t, uint8_t* moonSun) {
    std::int32_t id = 0;
    // The identifier is in the first four bytes, where CvnSv2GetStationObjects puts it.
    std::memcpy(&id, station.Bytes, sizeof id);
    if (id != 101 && id != 201) return 0;
    const std::int32_t times[] = {112000, 214700, 74200, 160500};
    // Four pairs of date and time take bytes 0 to 31; three entries of 12 bytes follow from 32,
    // each a date, a time and a kind from 1 to 3. The caller's buffer needs at least 65 bytes.
    for (int i = 0; i < 4; ++i) {
        Put(moonSun, i * 8, date);
        Put(moonSun, i * 8 + 4, times[i]);
    }
    for (int i = 0; i < 3; ++i) {
        Put(moonSun, 32 + i * 12, date);
        Put<std::int32_t>(moonSun, 36 + i * 12, 120000);
        Put<std::uint8_t>(moonSun, 40 + i * 12, static_cast<std::uint8_t>(i + 1));
    }
    return 1;
}

CVN_EXPORT int32_t CvnSv2GetTidePrediction(int32_t stationId, int32_t date, int32_t time, int32_t hours, void* context,
                                           int32_t step) {
    // Any other station has no tides. The step is checked here because `Predict` divides by it.
    if (stationId != 101 || step <= 0) return 0;
    return Predict(date, time, hours, context, step, true);
}

CVN_EXPORT int32_t CvnSv2GetCurrentPredictionEx(int32_t stationId, int32_t date, int32_t time, int32_t hours,
                                                void* context, int32_t step) {
    if (stationId != 201 || step <= 0) return 0;
    return Predict(date, time, hours, context, step, false);
}

// Defines an empty function for an entry point, so that looking up its name succeeds. The real
// parameters are left out, so it must not be called.
#define CVN_UNCALLED(entry) \
    CVN_EXPORT void entry(void) {}
#ifdef CVN_SV2_INCOMPLETE
// Without the last of them.
#undef CvnSv2SetHarbourGuidesLanguage
// Exports the last one under another name, so looking up the real name fails as in a library that
// lacks it.
#define CvnSv2SetHarbourGuidesLanguage CvnSv2SetHarbourGuidesLanguageMissing
#endif
CVN_SV2_UNCALLED_ENTRY_POINTS(CVN_UNCALLED)

// The double speaks the program's own header.
#define CVN_SAME_TYPE(entry, text, result, parameters) \
    static_assert(std::is_same_v<decltype(&entry), result(*) parameters>);
CVN_SV2_ENTRY_POINTS(CVN_SAME_TYPE)
