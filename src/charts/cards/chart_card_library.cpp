/*
 * Binds the outside chart-card library at run time and wraps its C entry points in functions that
 * take Qt and C++ types. One shared binding holds the library, its function pointers, the open
 * chart file and the last known state of the card, and a recursive lock guards the calls into the
 * library. The library has to be loaded before a wrapper is called, or the wrapper throws ECvnSV2;
 * a chart is loaded after that, and from then on its file is read now and then to see whether the
 * card is still in. Drawing the chart and asking for its objects make that check first and give up
 * when the card is gone.
 */
#include "charts/cards/chart_card_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/stored_text.h"

namespace {

using namespace std::chrono_literals;

constexpr int PresenceReadSize = 512;
constexpr std::size_t TextBufferSize = 512;
constexpr std::size_t PilotBookTextSize = 64;
/// How far a text that the library hands back in its own memory is read at most.
constexpr std::size_t LongestLibraryText = 65536;

// One typed pointer for each entry point that the program calls; null means not bound. The fields,
// the binding and the completeness check all grow from the same list, so a new entry needs to be
// added only there.
struct TEntryPoints {
#define CVN_ENTRY_FIELD(entry, text, result, parameters) result(*entry) parameters = nullptr;
    CVN_SV2_ENTRY_POINTS(CVN_ENTRY_FIELD)
#undef CVN_ENTRY_FIELD
};

// These are looked up by name and counted, but their addresses are not kept.
constexpr const char* UncalledEntryPoints[] = {
#define CVN_ENTRY_NAME(entry) #entry,
    CVN_SV2_UNCALLED_ENTRY_POINTS(CVN_ENTRY_NAME)
#undef CVN_ENTRY_NAME
};

/// The open chart file, read now and then to tell whether its card is still in.
struct TChartFile {
    // Below zero while no chart is open; there is then nothing to check.
    int Descriptor = -1;
    qint64 Size = 0;
    // Where the next presence read starts.
    qint64 Position = 0;
    std::chrono::milliseconds LastCheck{};

    // Resets the other fields too, so that the reads of the next chart start at its beginning.
    void Close() {
        if (Descriptor >= 0) ::close(Descriptor);
        *this = {};
    }
};

struct TBinding {
    // Recursive because wrappers nest: Sv2Draw holds it while IsChartCardPresent takes it again,
    // and a callback that runs inside a request may call another wrapper on the same thread.
    std::recursive_mutex Lock;
    TCountedComponent Library{ChartCardComponent};
    TEntryPoints Entries;
    int UncalledBound = 0;
    std::uint32_t VersionMs = 0;
    std::uint32_t VersionLs = 0;
    TChartFile Chart;
    // Atomic so that GetChartCardPresent can read it without waiting for a long call that holds
    // the lock.
    std::atomic<bool> CardPresent = true;
};

// Built at its first use, so it does not depend on the order in which static objects of other
// files are made.
TBinding& Binding() {
    static TBinding binding;
    return binding;
}

// Turns a null entry point into an ECvnSV2 that names it, instead of a call through a null
// pointer.
template <class Function>
Function* Require(Function* function, const char* name) {
    if (!function) throw ECvnSV2(QString(name) + " : Library not loaded");
    return function;
}

/// Calls an entry point under the lock.
#define CVN_SV2(entry, text, ...)                                   \
    [&] {                                                           \
        const std::scoped_lock lock(Binding().Lock);                \
        return Require(Binding().Entries.entry, text)(__VA_ARGS__); \
    }()

/// A text argument: a buffer that the library fills, or a pointer that it replaces by one of its own.
class TTextArgument {
public:
    // The extra byte is not part of the size promised to the library; it keeps a zero behind a
    // text that fills the buffer whole. A copy of the object would still point into the first
    // one's buffer, so arguments are made in place.
    explicit TTextArgument(std::size_t size = TextBufferSize) : buffer_(size + 1, '\0'), pointer_(buffer_.data()) {}

    // The address of the pointer, not of the buffer, so that the library can do either: write
    // through it or replace it.
    CvnSv2Text* Pointer() { return &pointer_; }

    // To be called after the entry point has returned; a call that did not fill the text gives an
    // empty string, whatever the buffer holds.
    QString Take(bool filled) const {
        if (!filled || !pointer_) return {};
        // An unchanged pointer means that the library wrote into the buffer. Its size is then the
        // limit, 512 for a common text; a text in the library's own memory has no known size and
        // gets the wide limit.
        const bool own = pointer_ == buffer_.data();
        const std::size_t limit = own ? buffer_.size() - 1 : LongestLibraryText;
        return FromAnsi(QByteArrayView(pointer_, static_cast<qsizetype>(strnlen(pointer_, limit))));
    }

private:
    std::vector<char> buffer_;
    char* pointer_;
};

// The surface only borrows the pixels, so the image has to stay alive and unchanged in size until
// the drawing call returns.
CvnSv2Surface SurfaceOf(QImage& image) {
    if (image.depth() != 32) throw ECorvane("A chart card draws only into 32-bit images");
    // The non-const bits() first gives the image its own copy of pixels that it shares with
    // others, so the drawing does not show up in those.
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
            static_cast<std::int32_t>(image.bytesPerLine())};
}

// Needs a loaded library, since it dereferences it at once. Missing names do not stop it; they
// leave null pointers and a lower count, which AllChartCardEntryPointsBound judges afterwards.
void BindAll(TBinding& binding) {
    TComponentLibrary& library = *binding.Library.Library();
    const auto bind = [&library](auto& function, const char* name) {
        try {
            library.Bind(function, name);
        } catch (const EMissingComponent&) {
            function = nullptr;
        }
    };
// The name looked up is that of the entry itself; the text in the list serves only for error
// messages.
#define CVN_ENTRY_BIND(entry, text, result, parameters) bind(binding.Entries.entry, #entry);
    CVN_SV2_ENTRY_POINTS(CVN_ENTRY_BIND)
#undef CVN_ENTRY_BIND
    binding.UncalledBound = 0;
    // The pointer type does not matter here, since the function is never called through it.
    for (const char* name : UncalledEntryPoints) {
        void (*function)() = nullptr;
        bind(function, name);
        if (function) ++binding.UncalledBound;
    }
    // A library that does not tell its version is taken for the oldest.
    CvnSv2GetFileVersionFunction* version = nullptr;
    bind(version, "CvnSv2GetFileVersion");
    // Cleared first, so that a library without a version does not keep the numbers of one bound
    // earlier.
    binding.VersionMs = binding.VersionLs = 0;
    if (version) version(&binding.VersionMs, &binding.VersionLs);
}

// Tells whether the chart file can still be read, by reading one block of it at most once a
// second. The caller holds the lock, because the position and time of the last check change here.
bool CheckPresence(TChartFile& chart) {
    if (chart.Descriptor < 0) return true;
    const auto now = Ticks();
    // Within the same second the last answer stands, so frequent drawing does not wait for the
    // medium each time.
    if (now - chart.LastCheck < 1s) return Binding().CardPresent;
    chart.LastCheck = now;
    // The reads walk through the file and start over when no full block is left. With 1300 bytes
    // they start at 0, 512 and then 0 again, as only 276 bytes remain after 1024.
    if (chart.Size - chart.Position < PresenceReadSize) chart.Position = 0;
    const qint64 at = chart.Position;
    chart.Position += PresenceReadSize;
    // Without the cache each read reaches the medium, so a card that was taken out fails it.
    ::posix_fadvise(chart.Descriptor, 0, 0, POSIX_FADV_DONTNEED);
    std::array<char, PresenceReadSize> buffer;
    // Only a full block counts as present; a failed read gives -1.
    return ::pread(chart.Descriptor, buffer.data(), buffer.size(), at) == PresenceReadSize;
}

}  // namespace

// Holds the lock over several calls, so that no other thread changes the library's state between
// them. Wrappers called by the same thread still pass, as the lock is recursive.
TChartCardLock::TChartCardLock() {
    Binding().Lock.lock();
}

// Has to run on the thread that took the lock.
TChartCardLock::~TChartCardLock() {
    Binding().Lock.unlock();
}

// Loads and binds as a whole: false means that the library did not load or lacks an entry point,
// while a load that fails with a reason throws ECvnSV2.
bool LoadChartCardLibrary() {
    TBinding& binding = Binding();
    const std::scoped_lock lock(binding.Lock);
    try {
        if (!binding.Library.Load()) return false;
    } catch (const EComponentNotLoaded& error) {
        throw ECvnSV2(error.Path + " : 001 - Error loading library\r\n" + error.Reason);
    } catch (const EMissingComponent& error) {
        throw ECvnSV2(error.Message());
    }
    BindAll(binding);
    if (!AllChartCardEntryPointsBound()) {
        // Gives back the load made above, so that a false result leaves no count behind.
        UnloadChartCardLibrary();
        return false;
    }
    return true;
}

// The chart file is closed in any case, but the entry points are dropped only when Unload answers
// true; otherwise they stay callable.
void UnloadChartCardLibrary() {
    TBinding& binding = Binding();
    const std::scoped_lock lock(binding.Lock);
    binding.Chart.Close();
    binding.CardPresent = true;
    if (!binding.Library.Unload()) return;
    // With null pointers a later call ends in Require instead of jumping to code that is no longer
    // in memory.
    binding.Entries = {};
    binding.UncalledBound = 0;
}

// The uncalled entry points count as well: one missing name among them is enough to refuse the
// library.
bool AllChartCardEntryPointsBound() {
    TBinding& binding = Binding();
    const std::scoped_lock lock(binding.Lock);
    if (!binding.Library.Library()) return false;
    bool all = binding.UncalledBound == std::size(UncalledEntryPoints);
#define CVN_ENTRY_CHECK(entry, text, result, parameters) all = all && binding.Entries.entry;
    CVN_SV2_ENTRY_POINTS(CVN_ENTRY_CHECK)
#undef CVN_ENTRY_CHECK
    return all;
}

// Major * 65536 + minor, so 4.4.2.2100 gives 4 * 65536 + 4 = 262148. Zero until a library that
// tells its version has been bound; unloading does not clear it.
std::uint32_t ChartCardVersionMs() {
    return Binding().VersionMs;
}

// Release * 65536 + build, so 4.4.2.2100 gives 2 * 65536 + 2100 = 133172.
std::uint32_t ChartCardVersionLs() {
    return Binding().VersionLs;
}

// May read from the card, and stores the answer for GetChartCardPresent and for further calls
// within the same second.
bool IsChartCardPresent() {
    TBinding& binding = Binding();
    const std::scoped_lock lock(binding.Lock);
    binding.CardPresent = CheckPresence(binding.Chart);
    return binding.CardPresent;
}

// Gives the last stored answer without touching the card, so it can lag behind until the next
// IsChartCardPresent.
bool GetChartCardPresent() {
    return Binding().CardPresent;
}

// Hands the chart to the library and then opens the same file for the presence checks. The result
// is the library's own, or 0 when the call threw.
std::int32_t Sv2LoadEChart(const QString& path) {
    TBinding& binding = Binding();
    const std::scoped_lock lock(binding.Lock);
    // The old chart goes first, so that a failure further down does not leave its file being
    // checked in place of the new one.
    binding.Chart.Close();
    binding.CardPresent = true;
    // Outside the try block, so that a library that is not bound still throws instead of giving 0.
    auto* load = Require(binding.Entries.sv2110, "sv2LoadEChart");
    std::int32_t result = 0;
    try {
        result = load(QFile::encodeName(path).constData());
    } catch (...) {
        result = 0;
    }
    // Opened only to learn the size and to report a file that cannot be read; it closes at the end
    // of this function. By then the library has already been asked to load the chart.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw EFileError(QString("Cannot open %1").arg(path));
    binding.Chart.Size = file.size();
    // This descriptor stays open until the next load or unload, and is not passed on to programs
    // started from here.
    binding.Chart.Descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // Counts as a check, so the first presence read comes a second later at the earliest.
    binding.Chart.LastCheck = Ticks();
    return result;
}

std::int32_t Sv2GetNumberOfMaps() {
    return CVN_SV2(sv2200, "sv2GetNumberOfMaps");
}

std::int32_t Sv2GetChartExtents(double& a, double& b, double& c, double& d) {
    return CVN_SV2(sv2311, "sv2GetChartExtents", &a, &b, &c, &d);
}

std::int32_t Sv2GetChartInformation(TSv2ChartTexts& texts) {
    std::array<TTextArgument, 5> out;
    const std::int32_t result = CVN_SV2(sv2344, "sv2GetChartInformation", out[0].Pointer(), out[1].Pointer(),
                                        out[2].Pointer(), out[3].Pointer(), out[4].Pointer());
    // The texts are taken only at a result of 1; otherwise all five become empty, so none remains
    // from an earlier chart.
    const bool filled = result == 1;
    texts = {out[0].Take(filled), out[1].Take(filled), out[2].Take(filled), out[3].Take(filled), out[4].Take(filled)};
    return result;
}

std::int32_t Sv2GetAllSpecifiedFeatureAtGivenPositionExt(std::int32_t x, std::int32_t y, std::int32_t& count) {
    return CVN_SV2(sv2377, "sv2GetAllSpecifiedFeatureAtGivenPositionExt", x, y, &count);
}

// The flag goes over as 1 or 0. The code is stored whatever the result, and is 0 if the library
// leaves it alone, while the texts need a result of 1.
std::int32_t Sv2GetFeatureInformationFlag(bool first, TSv2FeatureTexts& feature) {
    TTextArgument text1, text2;
    std::int32_t code = 0;
    const std::int32_t result =
        CVN_SV2(sv2372, "sv2GetFeatureInformation", first ? 1 : 0, &code, text1.Pointer(), text2.Pointer());
    feature = {code, text1.Take(result == 1), text2.Take(result == 1)};
    return result;
}

std::int32_t Sv2SetViewSize(std::int32_t width, std::int32_t height) {
    return CVN_SV2(sv2300, "sv2SetViewSize", width, height);
}

std::int32_t Sv2GetRange(double& range) {
    return CVN_SV2(sv2307, "sv2GetRange", &range);
}

std::int32_t Sv2SetSafetyContourValue(double depth) {
    return CVN_SV2(sv2312, "sv2SetSafetyContourValue", depth);
}

std::int32_t Sv2SetRotationAngle(std::int32_t degrees) {
    return CVN_SV2(sv2313, "sv2SetRotationAngle", degrees);
}

std::int32_t Sv2SetOverzoomMode(std::int32_t mode) {
    return CVN_SV2(sv2314, "sv2SetOverzoomMode", mode);
}

std::int32_t Sv2SetLightSectorDisplayMode(bool on) {
    return CVN_SV2(sv2336, "sv2SetLightSectorDisplayMode", on ? 1 : 0);
}

std::int32_t Sv2SetDepthAreaFillMode(std::int32_t mode) {
    return CVN_SV2(sv2317, "sv2SetDepthAreaFillMode", mode);
}

std::int32_t Sv2SetCurrentUnitsOfMeasure(std::int32_t units) {
    return CVN_SV2(sv2318, "sv2SetCurrentUnitsOfMeasure", units);
}

std::int32_t Sv2SetNoOfDepthTints(std::int32_t count) {
    return CVN_SV2(sv2337, "sv2SetNoOfDepthTints", count);
}

std::int32_t Sv2SetNoOfDepthTintsAndColours(std::int32_t count, const std::int32_t* colours) {
    return CVN_SV2(sv2437, "sv2SetNoOfDepthTintsAndColours", count, colours);
}

std::int32_t Sv2SetColoursToUSA() {
    return CVN_SV2(sv2319, "sv2SetColoursToUSA");
}

std::int32_t Sv2SetColoursToBA() {
    return CVN_SV2(sv2320, "sv2SetColoursToBA");
}

std::int32_t Sv2SetChartBoundaryDisplayMode(bool on) {
    return CVN_SV2(sv2321, "sv2SetChartBoundaryDisplayMode", on ? 1 : 0);
}

std::int32_t Sv2GetCurrentUnitsOfMeasure(std::int32_t& units) {
    return CVN_SV2(sv2325, "sv2GetCurrentUnitsOfMeasure", &units);
}

std::int32_t Sv2GetSafetyContourValue(double& depth) {
    return CVN_SV2(sv2333, "sv2GetSafetyContourValue", &depth);
}

std::int32_t Sv2IsOverzoomed() {
    return CVN_SV2(sv2341, "sv2IsOverzoomed");
}

// Longitude comes before latitude here, as in the other calls of this library that pass both.
std::int32_t Sv2PixelToGeographicPosition(std::int32_t x, std::int32_t y, double& lon, double& lat) {
    return CVN_SV2(sv2310, "sv2PixelToGeographicPosition", x, y, &lon, &lat);
}

std::int32_t Sv2GeographicPositionToPixel(double lon, double lat, std::int32_t& x, std::int32_t& y) {
    return CVN_SV2(sv2340, "sv2GeographicPositionToPixel", lon, lat, &x, &y);
}

std::int32_t Sv2SetLayerOnOrOff(std::int32_t layer, bool on) {
    return CVN_SV2(sv2315, "sv2SetLayerOnOrOff", layer, on ? 1 : 0);
}

std::int32_t Sv2ZoomByAFactor(std::int32_t factor) {
    return CVN_SV2(sv2301, "sv2ZoomByAFactor", factor);
}

std::int32_t Sv2Pan(std::int32_t dx, std::int32_t dy) {
    return CVN_SV2(sv2304, "sv2Pan", dx, dy);
}

std::int32_t Sv2CenterAtPosition(double lon, double lat) {
    return CVN_SV2(sv2342, "sv2CenterAtPosition", lon, lat);
}

// Gives 0 without drawing when the card is gone, which leaves the image as it was. The lock spans
// the check and the drawing.
std::int32_t Sv2Draw(QImage& image) {
    const std::scoped_lock lock(Binding().Lock);
    auto* draw = Require(Binding().Entries.sv2303, "sv2Draw");
    if (!IsChartCardPresent()) return 0;
    // Made only once the card is known to be in, so an image of another depth throws only then.
    CvnSv2Surface surface = SurfaceOf(image);
    return draw(&surface);
}

std::int32_t Sv2AreHarbourGuidesPresent() {
    return CVN_SV2(sv2302, "sv2AreHarbourGuidesPresent");
}

std::int32_t Sv2SetLocalTimeOffSet(std::int32_t seconds) {
    return CVN_SV2(sv2414, "sv2SetLocalTimeOffSet", seconds);
}

std::int32_t Sv2DrawPanoImage(QImage& image, const QString& photo, std::int32_t left, std::int32_t top,
                              std::int32_t width, std::int32_t height) {
    // An image that is not 32 bits deep throws here, before the library is asked for.
    CvnSv2Surface surface = SurfaceOf(image);
    // Names inside the library go over as ANSI text, unlike the chart path, which uses the
    // encoding of the file system.
    const QByteArray name = ToAnsi(photo);
    return CVN_SV2(sv2378, "sv2DrawPanoImage", &surface, name.constData(), left, top, width, height);
}

std::int32_t Sv2GetPanoFeatureInformation(TSv2FeatureTexts& photo) {
    TTextArgument text1, text2;
    std::int32_t code = 0;
    const std::int32_t result =
        CVN_SV2(sv2379, "sv2GetPanoFeatureInformation", 1, &code, text1.Pointer(), text2.Pointer());
    photo = {code, text1.Take(result == 1), text2.Take(result == 1)};
    return result;
}

std::int32_t Sv2GetPilotbooksCount(std::int32_t portId) {
    return CVN_SV2(sv2385, "sv2GetPilotbooksCount", portId);
}

std::int32_t Sv2GetPilotbooksData(std::int32_t index, QString& text) {
    // Smaller than the other text buffers, as this entry point is promised only 64 bytes.
    TTextArgument out(PilotBookTextSize);
    const std::int32_t result = CVN_SV2(sv2386, "sv2GetPilotbooksData", index, out.Pointer());
    text = out.Take(result == 1);
    return result;
}

std::int32_t Sv2DisplayPilotBooks(QImage& image, const QString& port, std::int32_t left, std::int32_t top,
                                  std::int32_t width, std::int32_t height) {
    CvnSv2Surface surface = SurfaceOf(image);
    const QByteArray name = ToAnsi(port);
    return CVN_SV2(sv2387, "sv2DisplayPilotBooks", &surface, name.constData(), left, top, width, height);
}

std::int32_t Sv2SetAerialphotoMode(std::int32_t mode) {
    return CVN_SV2(sv2389, "sv2SetAerialphotoMode", mode);
}

std::int32_t Sv2SetAerialphotoBlend(std::int32_t minusOne, double blend) {
    return CVN_SV2(sv2391, "sv2SetAerialphotoBlend", minusOne, blend);
}

// The wrapper has the name of its entry point, but the macro calls the pointer in the table, so it
// does not call itself.
std::int32_t CvnSv2GetMapExtents(double& a, double& b, double& c, double& d) {
    return CVN_SV2(CvnSv2GetMapExtents, "CvnSv2GetMapExtents", &a, &b, &c, &d);
}

std::int32_t CvnSv2GetLogicalPalette(CvnSv2Palette& palette) {
    return CVN_SV2(CvnSv2GetLogicalPalette, "CvnSv2GetLogicalPalette", &palette);
}

std::int32_t CvnSv2SetLogicalPalette(const CvnSv2Palette& palette) {
    return CVN_SV2(CvnSv2SetLogicalPalette, "CvnSv2SetLogicalPalette", &palette);
}

std::int32_t CvnSv2GetChartInfo(QByteArray& record) {
    std::array<std::uint8_t, CvnSv2ChartInfoSize> buffer{};
    // A record of exactly 1288 bytes is handed to the library as its starting content; with any
    // other size it starts from zeros.
    if (record.size() == CvnSv2ChartInfoSize) std::memcpy(buffer.data(), record.constData(), buffer.size());
    const std::int32_t result = CVN_SV2(CvnSv2GetChartInfo, "CvnSv2GetChartInfo", buffer.data());
    // Replaced even when the call fails, so the record has 1288 bytes afterwards whatever size it
    // came with.
    record = QByteArray(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    return result;
}

// Callbacks are set apart from the requests that use them, so they have to be in place before the
// request. The context comes with each request, not with the callback.
void CvnSv2SetGeoObjectCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetGeoObjectCallback, "CvnSv2SetGeoObjectCallback", callback);
}

void CvnSv2SetAttrCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetAttrCallback, "CvnSv2SetAttrCallback", callback);
}

void CvnSv2SetGeoPointCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetGeoPointCallback, "CvnSv2SetGeoPointCallback", callback);
}

void CvnSv2SetPortObjectCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetPortObjectCallback, "CvnSv2SetPortObjectCallback", callback);
}

void CvnSv2SetServiceObjectCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetServiceObjectCallback, "CvnSv2SetServiceObjectCallback", callback);
}

void CvnSv2SetPortServiceObjectCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetPortServiceObjectCallback, "CvnSv2SetPortServiceObjectCallback", callback);
}

// One request reports through both: day records carry four events each, step records a single
// height.
void CvnSv2SetTidePredictionCallbacks(CvnSv2Callback day, CvnSv2Callback step) {
    CVN_SV2(CvnSv2SetTidePredictionCallbacks, "CvnSv2SetTidePredictionCallbacks", day, step);
}

void CvnSv2SetCurrentPredictionCallbacks(CvnSv2Callback day, CvnSv2Callback step) {
    CVN_SV2(CvnSv2SetCurrentPredictionCallbacks, "CvnSv2SetCurrentPredictionCallbacks", day, step);
}

void CvnSv2SetStationObjectCallback(CvnSv2Callback callback) {
    CVN_SV2(CvnSv2SetStationObjectCallback, "CvnSv2SetStationObjectCallback", callback);
}

// The callbacks run before this returns, so the context needs to live only as long as the call,
// and they run with the lock held.
std::int32_t CvnSv2GetChartObjects(double lon, double lat, void* context) {
    const std::scoped_lock lock(Binding().Lock);
    auto* entry = Require(Binding().Entries.CvnSv2GetChartObjects, "CvnSv2GetChartObjects");
    // -1 stands for a missing card; the library is then not asked and no callback runs.
    return IsChartCardPresent() ? entry(lon, lat, context) : -1;
}

std::int32_t CvnSv2GetPortObjects(void* context) {
    const std::scoped_lock lock(Binding().Lock);
    auto* entry = Require(Binding().Entries.CvnSv2GetPortObjects, "CvnSv2GetPortObjects");
    return IsChartCardPresent() ? entry(context) : -1;
}

std::int32_t CvnSv2GetServiceObjects(void* context) {
    const std::scoped_lock lock(Binding().Lock);
    auto* entry = Require(Binding().Entries.CvnSv2GetServiceObjects, "CvnSv2GetServiceObjects");
    return IsChartCardPresent() ? entry(context) : -1;
}

// Takes a pixel position, where CvnSv2GetChartObjects takes longitude and latitude.
std::int32_t CvnSv2GetStationObjects(std::int32_t x, std::int32_t y, void* context) {
    const std::scoped_lock lock(Binding().Lock);
    auto* entry = Require(Binding().Entries.CvnSv2GetStationObjects, "CvnSv2GetStationObjects");
    return IsChartCardPresent() ? entry(x, y, context) : -1;
}

std::int32_t CvnSv2GetMoonSunInfo(const CvnSv2StationRecord& station, std::int32_t date, std::int32_t time,
                                  QByteArray& moonSun) {
    std::array<std::uint8_t, CvnSv2MoonSunSize> buffer{};
    // As in CvnSv2GetChartInfo, only a record of the right size, here 68 bytes, is passed in; the
    // caller gets 68 bytes back in any case.
    if (moonSun.size() == CvnSv2MoonSunSize) std::memcpy(buffer.data(), moonSun.constData(), buffer.size());
    const std::int32_t result =
        CVN_SV2(CvnSv2GetMoonSunInfo, "CvnSv2GetMoonSunInfo", station, date, time, buffer.data());
    moonSun = QByteArray(reinterpret_cast<const char*>(buffer.data()), buffer.size());
    return result;
}

// Times are packed as decimal digits: 14:05:30 goes over as 14 * 10000 + 5 * 100 + 30 = 140530.
// The card is not checked here, unlike in the object requests.
std::int32_t CvnSv2GetTidePrediction(std::int32_t stationId, std::int32_t date, std::int32_t time, std::int32_t hours,
                                     void* context, std::int32_t step) {
    return CVN_SV2(CvnSv2GetTidePrediction, "CvnSv2GetTidePrediction", stationId, date, time, hours, context, step);
}

// Packs date and time like the tide request, but reports speeds and directions through the
// callbacks for currents.
std::int32_t CvnSv2GetCurrentPredictionEx(std::int32_t stationId, std::int32_t date, std::int32_t time,
                                          std::int32_t hours, void* context, std::int32_t step) {
    return CVN_SV2(CvnSv2GetCurrentPredictionEx, "CvnSv2GetCurrentPredictionEx", stationId, date, time, hours, context,
                   step);
}
