#include "core/graphics/display_mode.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>

#include "platform/numbers.h"

namespace {

/// The factors of r, g, b, r², g², b², r³, g³ and b³, with channels from 0 to 1.
using TTerms = std::array<double, 9>;
/// For red, green and blue.
using TCoefficients = std::array<TTerms, 3>;

constexpr TCoefficients NightCoefficients{{
    {3.082947, -1.56751, -1.08099, -4.48766, 2.098841, 1.62007, 2.242024, -0.8839, -0.69323},
    {0.470758, 1.178028, -1.74541, -0.20262, -2.02293, 2.877777, -0.07512, 1.198813, -1.42741},
    {1.1192, -0.0157, -0.91348, -1.44997, -0.20854, 1.565809, 0.601672, 0.162659, -0.56033},
}};

constexpr TCoefficients DuskCoefficients{{
    {0.922861954, 0.172181569, -0.222961118, -0.09419596, -0.836536501, 0.028029793, -0.125099168, 0.522463481,
     0.035169474},
    {-1.643294384, 1.399975543, 0.837066486, 3.066572391, -1.584389009, -1.683890513, -1.637728096, 0.743040959,
     0.899929703},
    {-1.103249869, 0.240326342, 1.447631308, 2.15207855, -0.748585373, -1.571180838, -1.162177272, 0.461428795,
     0.679565391},
}};

std::atomic<DisplayMode> currentMode = DisplayMode::Day;

/// Indexed by five bits each of red, green and blue, red highest. The entries have no alpha.
std::vector<QRgb> BuildLookupTable(DisplayMode mode) {
    const auto widen = [](int bits) { return (bits & 31) * 8 + (bits & 31) / 4; };
    std::vector<QRgb> table(1 << 15);
    for (int index = 0; index < std::ssize(table); ++index) {
        table[index] = TransformColor(qRgba(widen(index >> 10), widen(index >> 5), widen(index), 0), mode);
    }
    return table;
}

const QRgb* LookupTable(DisplayMode mode) {
    static const auto night = BuildLookupTable(DisplayMode::Night);
    static const auto dusk = BuildLookupTable(DisplayMode::Dusk);
    return (mode == DisplayMode::Night ? night : dusk).data();
}

using TPixelBlock = QRgb __attribute__((vector_size(32)));
constexpr std::size_t BlockSize = sizeof(TPixelBlock) / sizeof(QRgb);

void TransformEach(std::span<QRgb> pixels, const QRgb* table) {
    for (QRgb& pixel : pixels) {
        pixel = (pixel & ~RGB_MASK) | table[(pixel >> 9 & 0x7C00) | (pixel >> 6 & 0x03E0) | (pixel >> 3 & 0x001F)];
    }
}

#ifdef __x86_64__
/// Looks eight pixels up at once, and gives those that are left over.
[[gnu::target("avx2")]] std::span<QRgb> TransformBlocks(std::span<QRgb> pixels, const QRgb* table) {
    for (; pixels.size() >= BlockSize; pixels = pixels.subspan(BlockSize)) {
        TPixelBlock block;
        std::memcpy(&block, pixels.data(), sizeof block);
        const TPixelBlock indexes = (block >> 9 & 0x7C00) | (block >> 6 & 0x03E0) | (block >> 3 & 0x001F);
        const __m256i colors =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), __m256i(indexes), sizeof(QRgb));
        block = (block & ~RGB_MASK) | TPixelBlock(colors);
        std::memcpy(pixels.data(), &block, sizeof block);
    }
    return pixels;
}
#endif

void TransformPixels(QImage& image, const QRgb* table) {
    for (int row = 0; row < image.height(); ++row) {
        std::span pixels(reinterpret_cast<QRgb*>(image.scanLine(row)), image.width());
#ifdef __x86_64__
        if (__builtin_cpu_supports("avx2")) pixels = TransformBlocks(pixels, table);
#endif
        TransformEach(pixels, table);
    }
}

}  // namespace

DisplayMode GetDisplayMode() {
    return currentMode;
}

void SetDisplayMode(DisplayMode mode) {
    if (currentMode.exchange(mode) != mode) emit DisplayModeEvents().OnDisplayModeChange(mode);
}

TDisplayModeEvents& DisplayModeEvents() {
    static TDisplayModeEvents events;
    return events;
}

QRgb TransformColor(QRgb color, DisplayMode mode) {
    if (mode == DisplayMode::Day) return color;
    const double r = qRed(color) / 255.0;
    const double g = qGreen(color) / 255.0;
    const double b = qBlue(color) / 255.0;
    const TTerms powers{r, g, b, r * r, g * g, b * b, r * r * r, g * g * g, b * b * b};
    const auto channel = [&](const TTerms& factors) {
        return Round(255 *
                     std::clamp(std::inner_product(factors.begin(), factors.end(), powers.begin(), 0.0), 0.0, 1.0));
    };
    const TCoefficients& set = mode == DisplayMode::Night ? NightCoefficients : DuskCoefficients;
    return qRgba(channel(set[0]), channel(set[1]), channel(set[2]), qAlpha(color));
}

QColor AdaptColorToDisplayMode(const QColor& color) {
    const DisplayMode mode = GetDisplayMode();
    return mode == DisplayMode::Day || !color.isValid() ? color : QColor::fromRgba(TransformColor(color.rgba(), mode));
}

QList<QRgb> CreateDisplayModePalette(QList<QRgb> palette, DisplayMode mode) {
    for (QRgb& color : palette) color = TransformColor(color, mode);
    return palette;
}

void ApplyColorLookupTable(QImage& image, DisplayMode mode) {
    if (mode == DisplayMode::Day || image.isNull()) return;
    if (image.depth() <= 8) {
        if (image.colorCount() == 0) image.convertTo(QImage::Format_Indexed8);
        image.setColorTable(CreateDisplayModePalette(image.colorTable(), mode));
        return;
    }
    const QImage::Format format = image.format();
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    TransformPixels(image, LookupTable(mode));
    image.convertTo(format);
}

namespace {

/// How the inks of one display mode are chosen.
struct TInkSet {
    /// The map under the drawing, as the transform leaves dark water.
    QRgb Ground;
    /// Luminance contrast with the ground, as a ratio, below which a transformed colour is not kept.
    double LeastContrast;
    /// The luma of the windows' text: nothing drawn is brighter.
    int BrightestLuma;
    /// Of 1, in HSV; and whether blues, greens and violets give way to the set's own inks.
    double MostSaturation;
    bool WarmOnly;
    /// The alpha of a fill, of 255, at most.
    int FaintFill;
    /// By role, in the order of `TInkRole`.
    std::array<QRgb, 7> Inks;
};

/// The warm family of the night windows, whose text (184, 100, 74) is the brightest. Route, track and symbols step in
/// hue from red to amber, the grid is the dimmest, names take the text's own colour.
constexpr TInkSet NightInks{
    0x070707, 3.0, 122, 0.65, true, 28, {0xBE5042, 0xA4683A, 0x6E4434, 0xB8644A, 0x947640, 0xB8644A, 0xB8644A}};
/// The grey-blue family of the dusk windows, whose text (180, 192, 203) is the brightest.
constexpr TInkSet DuskInks{
    0x222A2A, 4.0, 190, 0.8, false, 28, {0xC07878, 0xB49A6A, 0x5E6C7A, 0xB4C0CB, 0xC8B070, 0xB4C0CB, 0xB4C0CB}};

double RelativeLuminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double ContrastRatio(const QColor& one, const QColor& other) {
    const double a = RelativeLuminance(one), b = RelativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

int Luma(const QColor& color) {
    return Round(0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue());
}

/// Reds, oranges and ambers, and greys; hues in degrees.
bool IsWarm(const QColor& color) {
    constexpr double Grey = 0.15;
    const int hue = color.hsvHue();
    return color.hsvSaturationF() < Grey || hue <= 60 || hue >= 330;
}

QColor Tamed(QColor color, const TInkSet& set) {
    if (color.hsvSaturationF() > set.MostSaturation) {
        color.setHsvF(color.hsvHueF(), set.MostSaturation, color.valueF(), color.alphaF());
    }
    if (const int luma = Luma(color); luma > set.BrightestLuma) {
        color.setHsvF(color.hsvHueF(), color.hsvSaturationF(), color.valueF() * set.BrightestLuma / luma,
                      color.alphaF());
    }
    return color.toRgb();
}

}  // namespace

QColor OwnInk(TInkRole role, DisplayMode mode) {
    if (mode == DisplayMode::Day) return {};
    return QColor((mode == DisplayMode::Night ? NightInks : DuskInks).Inks[static_cast<int>(role)]);
}

QColor DrawnInk(const QColor& dayColor, TInkRole role, DisplayMode mode) {
    if (mode == DisplayMode::Day || !dayColor.isValid()) return dayColor;
    const TInkSet& set = mode == DisplayMode::Night ? NightInks : DuskInks;
    const QColor ink = QColor::fromRgba(TransformColor(dayColor.rgba(), mode));
    const bool legible = ContrastRatio(ink, QColor(set.Ground)) >= set.LeastContrast && (!set.WarmOnly || IsWarm(ink));
    if (role == TInkRole::Fill) {
        QColor fill = legible ? Tamed(ink, set) : QColor(set.Inks[static_cast<int>(role)]);
        fill.setAlpha(std::min(dayColor.alpha(), set.FaintFill));
        return fill;
    }
    // A line or name that must be seen is opaque: a half-transparent one sinks into the dark map.
    if (!legible) return QColor(set.Inks[static_cast<int>(role)]);
    return Tamed(ink, set);
}
