/*
 * Reads ".CVC" files into layer settings, picks the set that fits the current scale, and converts
 * layers between stored blobs and the engine's style record. LoadFromBytes runs a file through
 * ReadVmiConfigRecords, which checks the framing and hands back layer blobs and other records one
 * by one. TVmiConfig keeps the loaded files sorted by minimum scale; loading a folder selects none
 * of them, so Current stays null until SetScale is called. A damaged layer costs that layer, a
 * damaged record length the whole file.
 */
#include "vector/vmi/vmi_config.h"

#include <algorithm>

#include "core/crypto/crc.h"
#include "core/graphics/display_mode.h"
#include "core/text/font_text.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/stored_text.h"

namespace {

constexpr std::uint32_t ConfigVersion = 256;
constexpr char ConfigMagic[] = "Corvane VMI Config";
constexpr std::size_t HeaderSize = 22;
constexpr std::uint32_t MaxRecordSize = 0x100000;
// The low half, 0x1211, sets bits 0, 4, 9 and 12: a name, a colour, an 80-byte style and a CRC.
// VmiLayerToBlob writes just these parts in the order ReadVmiLayerInfo expects, so the two must
// change together.
constexpr std::uint32_t WrittenFlags = 0x466C1211;

constexpr std::uint32_t OldStyle = 1u << 8;
constexpr std::uint32_t NewStyle = 1u << 9;
constexpr std::uint32_t HasCrc = 1u << 12;
constexpr std::uint32_t DisplayFlag = 1u << 13;
constexpr std::uint32_t OverlayFlag = 1u << 14;

[[noreturn]] void InvalidConfig() {
    throw ECorvane("Invalid VMI Configuration File");
}

int32_t Truth(bool value) {
    return value ? -1 : 0;
}

/// The fields from `RoadNames` on, as far as a style of `size` bytes holds them.
void ReadStyle(ByteReader& in, std::size_t size, TVmiLayer& layer) {
    ByteReader style = in.Slice(size);
    // Skips OverrideColor and Color; the layer's colour comes from its own field in the blob.
    style.Skip(8);
    layer.RoadNames = style.I32() != 0;
    layer.RoadNameMinScale = style.I32();
    layer.RoadNameMaxScale = style.I32();
    layer.RoadNameColor = style.I32();
    layer.RoadNameBackColor = style.I32();
    layer.RoadNamesTransparent = style.I32() != 0;
    layer.RoadNamesRotate = style.I32() != 0;
    layer.DisplayFrame = style.I32() != 0;
    layer.FrameColor = style.I32();
    style.Skip(4);
    layer.FrameWeight = style.F64();
    layer.FrameScale = style.I32();
    // The fields read so far end at byte 60, where the label fields of an 80-byte style begin. The
    // 64-byte style has no room for them and gets visible black labels on opaque white.
    if (size < 80) {
        layer.LabelVisible = true;
        layer.LabelMinScale = 0;
        layer.LabelColor = 0;
        layer.LabelBackColor = 0xFFFFFF;
        layer.LabelTransparent = false;
        return;
    }
    layer.LabelVisible = style.I32() != 0;
    layer.LabelMinScale = style.I32();
    layer.LabelColor = style.I32();
    layer.LabelBackColor = style.I32();
    layer.LabelTransparent = style.I32() != 0;
}

// QRgb holds red in its third byte and 0x00BBGGRR in its lowest, so the bytes are swapped on the
// way in and again on the way out.
int AdaptBgr(int color) {
    const QRgb rgb = qRgb(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
    const QRgb adapted = TransformColor(rgb);
    return qRed(adapted) | qGreen(adapted) << 8 | qBlue(adapted) << 16;
}

}  // namespace

TVmiLayer ReadVmiLayerInfo(QByteArrayView blob) {
    if (blob.size() < 4) throw EVmiLayer("Invalid map layer information");
    TVmiLayer layer;
    ByteReader in(blob.toByteArray());
    const std::uint32_t flags = in.U32();
    std::size_t end = blob.size();
    if (flags & HasCrc) {
        if (blob.size() < 8) throw EVmiLayer("Corrupt map layer information");
        // The last four bytes hold the CRC of everything before them, flags included. A 100-byte
        // blob gives an end of 96 and so a body of 92 bytes after the flags.
        end -= 4;
        ByteReader crc(blob.toByteArray());
        if (crc.Seek(end).U32() != Crc32(blob.first(end))) throw EVmiLayer("CRC error in map layer information");
    }
    layer.Display = (flags & DisplayFlag) != 0;
    layer.Overlay = (flags & OverlayFlag) != 0;
    try {
        ByteReader body = in.Slice(end - 4);
        // Bits 0 to 3 announce texts, bits 4 to 7 numbers. Those that are not kept must still be
        // read, because the parts follow one another without offsets and the next would start at
        // the wrong byte.
        for (int bit = 0; bit < 4; ++bit) {
            if (!(flags >> bit & 1)) continue;
            const std::int32_t length = body.I32();
            // Unchecked, a negative length would become a huge size in the cast below.
            if (length < 0) throw EBadData("negative length");
            const QByteArray text = body.Bytes(static_cast<std::size_t>(length));
            if (bit == 0) layer.Name = FromAnsi(text);
        }
        for (int bit = 4; bit < 8; ++bit) {
            if (!(flags >> bit & 1)) continue;
            const std::int32_t value = body.I32();
            if (bit == 4) layer.Color = value;
        }
        if (flags & OldStyle) ReadStyle(body, 64, layer);
        if (flags & NewStyle) ReadStyle(body, 80, layer);
    } catch (const EBadData&) {
        throw EVmiLayer("Corrupt map layer information");
    }
    return layer;
}

VmiLayerStyle VmiLayerToStyle(const TVmiLayer& layer, const VmiLayerStyle& base, bool adapt) {
    VmiLayerStyle style = base;
    style.OverrideColor = Truth(layer.Color > 0);
    style.Color = layer.Color > 0 ? layer.Color : -1;
    style.RoadNames = Truth(layer.RoadNames);
    style.RoadNameMinScale = layer.RoadNameMinScale;
    style.RoadNameMaxScale = layer.RoadNameMaxScale;
    style.RoadNameColor = layer.RoadNameColor;
    style.RoadNameBackColor = layer.RoadNameBackColor;
    style.RoadNamesTransparent = Truth(layer.RoadNamesTransparent);
    style.RoadNamesRotate = Truth(layer.RoadNamesRotate);
    style.DisplayFrame = Truth(layer.DisplayFrame);
    style.FrameColor = layer.FrameColor;
    style.FrameWeight = layer.FrameWeight;
    style.FrameScale = layer.FrameScale;
    style.LabelVisible = Truth(layer.LabelVisible);
    style.LabelMinScale = layer.LabelMinScale;
    style.LabelColor = layer.LabelColor;
    style.LabelBackColor = layer.LabelBackColor;
    style.LabelTransparent = Truth(layer.LabelTransparent);
    if (adapt && GetDisplayMode() != DisplayMode::Day) {
        // Here -1 means no override; AdaptBgr would drop its high byte and make a real colour of
        // it.
        if (style.Color >= 0) style.Color = AdaptBgr(style.Color);
        for (int32_t* color : {&style.RoadNameColor, &style.RoadNameBackColor, &style.FrameColor, &style.LabelColor,
                               &style.LabelBackColor}) {
            *color = AdaptBgr(*color);
        }
    }
    return style;
}

QByteArray VmiLayerToBlob(const TVmiLayer& layer) {
    ByteWriter out;
    out.U32(WrittenFlags | (layer.Display ? DisplayFlag : 0u) | (layer.Overlay ? OverlayFlag : 0u));
    const QByteArray name = ToAnsi(layer.Name);
    out.I32(static_cast<std::int32_t>(name.size())).Bytes(name);
    out.I32(layer.Color);
    // Colours are stored unadapted, so that saving in a display mode other than Day does not
    // change them. The raw layer.Color is written separately above because the style replaces a
    // negative one with -1.
    const VmiLayerStyle style = VmiLayerToStyle(layer, {}, false);
    static_assert(sizeof(style) == 80);
    out.Bytes(QByteArrayView(reinterpret_cast<const char*>(&style), sizeof(style)));
    out.U32(Crc32(out.Data()));
    return out.Data();
}

void ReadVmiConfigRecords(QByteArrayView file, const std::function<void(QByteArrayView blob)>& layer,
                          const std::function<void(std::uint32_t type, QByteArrayView data)>& record) {
    // A file shorter than its header would pass for an empty configuration and hide every layer.
    if (static_cast<std::size_t>(file.size()) < HeaderSize) InvalidConfig();
    ByteReader in(file.toByteArray());
    const std::uint32_t version = in.U32();
    if (in.Bytes(18) != QByteArray(ConfigMagic, 18) || version < ConfigVersion) InvalidConfig();
    // Fewer than eight bytes cannot hold a type and a length, so a short tail is ignored. Records
    // are handed on as they are read and a later one can still throw, so a caller should apply
    // nothing until this returns.
    while (in.Remaining() >= 8) {
        const std::uint32_t type = in.U32();
        const std::uint32_t length = in.U32();
        if (length > MaxRecordSize || length > in.Remaining()) InvalidConfig();
        const QByteArray data = in.Bytes(length);
        if (type == 2) {
            layer(data);
        } else {
            record(type, data);
        }
    }
}

TVmiScaleConfig::TVmiScaleConfig() = default;

void TVmiScaleConfig::LoadFromFile(const QString& path) {
    LoadFromBytes(ReadWholeFile(path, MaxRecordSize * 64));
    FileName = path;
}

void TVmiScaleConfig::LoadFromBytes(QByteArrayView bytes) {
    std::vector<TVmiLayer> layers;
    // Records go into a copy, so a throw leaves this object as it was. A setting without a record
    // keeps its present value, while the layers are replaced as a whole.
    TVmiScaleConfig read = *this;
    ReadVmiConfigRecords(
        bytes,
        [&](QByteArrayView blob) {
            try {
                layers.push_back(ReadVmiLayerInfo(blob));
            } catch (const EVmiLayer&) {
                // A damaged layer is left out; the others still apply.
            }
        },
        [&](std::uint32_t type, QByteArrayView data) {
            ByteReader in(data.toByteArray());
            const auto font = [&](QFont& target) { target = StringToFont(FromAnsi(data), {target, Qt::black}).Font; };
            // A number record of unexpected size is passed over, as is an unknown type.
            switch (type) {
                case 1:
                    if (data.size() == 4) read.MinScale = in.I32();
                    break;
                case 3:
                    if (data.size() == 4) read.Background = in.I32();
                    break;
                case 4: font(read.Fonts.Area); break;
                case 5: font(read.Fonts.Road); break;
                case 6: font(read.Fonts.Label); break;
                case 7:
                    if (data.size() == 8) read.DetailFactor = in.F64();
                    break;
                case 8:
                    if (data.size() == 8) read.DetailSize = in.F64();
                    break;
                case 9:
                    if (data.size() == 1) read.Incremental = in.U8() != 0;
                    break;
                default: break;
            }
        });
    *this = std::move(read);
    FileName.clear();
    Layers = std::move(layers);
}

// Among duplicate names the first wins. The pointer leads into Layers and must not be kept across
// a change to that vector.
const TVmiLayer* TVmiScaleConfig::FindLayer(const QString& name) const {
    const auto found = std::ranges::find_if(
        Layers, [&](const TVmiLayer& layer) { return layer.Name.compare(name, Qt::CaseInsensitive) == 0; });
    return found == Layers.end() ? nullptr : &*found;
}

void TVmiConfig::Clear() {
    folder_.clear();
    configs_.clear();
    scale_ = 0;
    current_ = nullptr;
}

void TVmiConfig::LoadFolder(const QString& folder) {
    Clear();
    if (!folder.isEmpty() && FindPath(folder)) {
        folder_ = folder;
        for (const QString& path : FindFiles(folder, "*.CVC")) {
            auto config = std::make_unique<TVmiScaleConfig>();
            try {
                config->LoadFromFile(path);
                configs_.push_back(std::move(config));
            } catch (const ECorvane&) {
                // A file that is not a configuration is no reason to lose the others.
            }
        }
        // SetScale relies on this ascending order; files with equal minimums stay in the order in
        // which they were found.
        std::ranges::stable_sort(configs_, {}, [](const auto& config) { return config->MinScale; });
    }
}

void TVmiConfig::SetScale(int scale) {
    scale_ = scale;
    if (configs_.empty()) {
        current_ = nullptr;
        return;
    }
    // With minimums 0, 50000 and 200000, a scale of 100000 picks 50000, and so does 200000 itself,
    // since the minimum must lie strictly below. A scale at or under the smallest minimum falls
    // back to the first file.
    const TVmiScaleConfig* candidate = configs_.front().get();
    for (const auto& config : configs_) {
        if (config->MinScale < scale) candidate = config.get();
    }
    // Moving within the range of one file does not call OnChange; after a load current_ is null,
    // so the first choice does.
    if (candidate == current_) return;
    current_ = candidate;
    if (OnChange) OnChange();
}
