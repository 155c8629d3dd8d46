/*
 * Adapts the raster calls of a vector engine library to the `TRasterImageLibrary` interface. Two
 * adapters exist, one per engine, each built on first use and holding just a reference to its
 * library. Session and file numbers come from that library, so a caller must hand them back to the
 * same adapter. Failures of the picture calls become empty results or false, while an engine that
 * cannot be loaded surfaces as a missing component when a session begins.
 */
#include "vector/vmi/vmi_raster_images.h"

#include "platform/component_library.h"
#include "platform/stored_text.h"
#include "vector/vmi/vmi_library.h"

namespace {

class TVmiRasterImages final : public TRasterImageLibrary {
public:
    explicit TVmiRasterImages(TVmiLibrary& library) : library_(library) {}

    int BeginSession() override {
        try {
            return library_.BeginSession();
        } catch (const EVmi& error) {
            // A library that is absent or refused is a missing component; the message names it.
            if (!library_.IsLoaded()) throw EMissingComponent(error.Message());
            // The library is loaded here, so the error concerns the session itself and passes on
            // unchanged.
            throw;
        }
    }
    void EndSession(int session) override { library_.EndSession(session); }
    int OpenFile(int session, const QString& path) override { return library_.OpenFile(session, path, {}, nullptr); }
    void CloseFile(int session, int file) override { library_.CloseFile(session, file); }
    QString LastErrorText() override { return VmiErrorText(library_.GetLastError()); }

    std::optional<TRasterImageInfo> GetInfo(int file) override {
        const void* record = nullptr;
        try {
            record = library_.RmiGetInfo(file);
        } catch (const EVmi&) {
            // An engine without the call has no information to give.
        }
        // Covers both a caught `EVmi` and a null record from the engine.
        if (!record) return {};
        const auto& info = *static_cast<const RmiImageInfo*>(record);
        TRasterImageInfo result{info.Publisher, info.Product, {}};
        // A null text becomes an empty string instead of being skipped, so the later texts keep
        // their positions.
        for (const char* text : info.Texts) result.Texts << (text ? FromAnsi(QByteArray(text)) : QString());
        return result;
    }

    QRect GetImageRect(int file) override {
        VmiPixelRect rect{};
        if (!library_.RmiGetImageRect(file, rect) || rect.Right <= rect.Left || rect.Bottom <= rect.Top) return {};
        // The engine's right and bottom lie one past the last pixel, while a QRect built from two
        // points includes both. Edges 0 and 400 give the corners 0 and 399, a width of 400.
        return QRect(QPoint(rect.Left, rect.Top), QPoint(rect.Right - 1, rect.Bottom - 1));
    }

    std::optional<TDoublePoint> ImageToWorld(int file, const QPoint& pixel) override {
        RmiWorldPoint world{};
        if (!library_.RmiMapImageToWorld(file, {pixel.x(), pixel.y()}, world)) return {};
        // A successful call can still deliver NaN or infinity, which counts as no position.
        if (!std::isfinite(world.X) || !std::isfinite(world.Y)) return {};
        return TDoublePoint{world.X, world.Y};
    }

    std::optional<TDoublePoint> WorldToImage(int file, const TDoublePoint& world) override {
        RmiPoint pixel{};
        if (!library_.RmiMapWorldToImage(file, {world.X, world.Y}, pixel)) return {};
        return TDoublePoint{static_cast<double>(pixel.X), static_cast<double>(pixel.Y)};
    }

    bool RenderImage(int file, QImage& target, const QRect& source) override {
        if (target.format() != QImage::Format_RGB32 || target.isNull() || source.isEmpty()) return false;
        // The non-const `bits()` detaches a shared QImage first, so the engine draws into pixels
        // that belong to `target` alone.
        VmiCanvas canvas{reinterpret_cast<std::uint32_t*>(target.bits()), target.width(), target.height(),
                         static_cast<std::int32_t>(target.bytesPerLine()), target.logicalDpiX()};
        // Back to exclusive edges: a source 256 pixels wide from 0 has `right()` 255 and is passed
        // as 256.
        const VmiPixelRect from{source.left(), source.top(), source.right() + 1, source.bottom() + 1};
        const VmiPixelRect to{0, 0, target.width(), target.height()};
        return library_.RmiRenderImage(file, canvas, from, to, true);
    }

private:
    TVmiLibrary& library_;
};

}  // namespace

TRasterImageLibrary& VmiRasterImages() {
    static TVmiRasterImages images(VmiLibrary());
    return images;
}

TRasterImageLibrary& Vmi2710RasterImages() {
    static TVmiRasterImages images(Vmi2710Library());
    return images;
}
