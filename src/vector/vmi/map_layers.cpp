/*
 * Holds the editable state of the engine's map layers and moves it between memory, configuration
 * files and the settings. A file is read over the present state, while the settings replace the
 * layer list. The background colour and the incremental flag live in the one object that
 * VmiGlobals returns, so loading through one instance changes them for all the others. UpdateMap
 * ties the parts together: it limits the detail, rewrites the file in use and then calls OnUpdate.
 */
#include "vector/vmi/map_layers.h"

#include <QFileInfo>

#include <algorithm>

#include "core/text/font_text.h"
#include "platform/byte_stream.h"
#include "platform/files.h"
#include "platform/stored_text.h"
#include "vector/vmi/vmi_globals.h"

namespace {

QFont DefaultFont() {
    QFont font("Arial");
    font.setBold(true);
    font.setPointSize(16);
    return font;
}

// The text form pairs a font with a colour. The layers keep no colour for their fonts, so black
// fills the place and FontFromBytes drops it again.
QByteArray FontBytes(const QFont& font) {
    return ToAnsi(FontToString({font, Qt::black}));
}

QFont FontFromBytes(QByteArrayView bytes, const QFont& font) {
    return StringToFont(FromAnsi(bytes), {font, Qt::black}).Font;
}

// A record is its type, the length of its data and the data: MinScale goes out as 1, 4 and then
// four bytes.
void Record(ByteWriter& out, std::uint32_t type, const QByteArray& data) {
    out.U32(type).U32(static_cast<std::uint32_t>(data.size())).Bytes(data);
}

}  // namespace

// Built on the first call and kept until the program ends. The language guards that first
// construction, not later reads and writes from several threads.
TVmiGlobals& VmiGlobals() {
    static TVmiGlobals globals;
    return globals;
}

TCvnMapLayers::TCvnMapLayers() : AreaFont(DefaultFont()), RoadFont(DefaultFont()), LabelFont(DefaultFont()) {}

// Compares with the layers in turn and gives null when no name matches. The pointer holds while
// layers are added or replaced, as each layer has its own heap object, and ends with ClearLayers.
TCvnMapLayer* TCvnMapLayers::FindLayer(const QString& name) const {
    const auto found = std::ranges::find_if(
        layers_, [&](const auto& layer) { return layer->Name.compare(name, Qt::CaseInsensitive) == 0; });
    return found == layers_.end() ? nullptr : found->get();
}

void TCvnMapLayers::AddLayer(const TCvnMapLayer& layer) {
    if (TCvnMapLayer* known = FindLayer(layer.Name)) {
        *known = layer;
        return;
    }
    layers_.push_back(std::make_unique<TCvnMapLayer>(layer));
}

void TCvnMapLayers::ClearLayers() {
    layers_.clear();
}

// Options absent from the bytes keep their present values. A numeric record counts when its length
// is exactly that of its type: a MinScale record of 2 bytes leaves MinScale alone. A type without
// a case is passed over.
void TCvnMapLayers::LoadFromBytes(QByteArrayView bytes) {
    TVmiGlobals& globals = VmiGlobals();
    ReadVmiConfigRecords(
        bytes,
        [this](QByteArrayView blob) {
            try {
                const TCvnMapLayer layer = ReadVmiLayerInfo(blob);
                AddLayer(layer);
            } catch (const EVmiLayer&) {
                // Left out; the other layers still count.
            }
        },
        [&](std::uint32_t type, QByteArrayView data) {
            ByteReader in(data.toByteArray());
            switch (type) {
                case 1:
                    if (data.size() == 4) MinScale = in.I32();
                    break;
                case 3:
                    if (data.size() == 4) globals.BackgroundColor = in.I32();
                    break;
                case 4: AreaFont = FontFromBytes(data, AreaFont); break;
                case 5: RoadFont = FontFromBytes(data, RoadFont); break;
                case 6: LabelFont = FontFromBytes(data, LabelFont); break;
                case 7:
                    if (data.size() == 8) DetailFactor = in.F64();
                    break;
                case 8:
                    if (data.size() == 8) DetailSize = in.F64();
                    break;
                case 9:
                    if (data.size() == 1) globals.IncrementalRendering = in.U8() != 0;
                    break;
                default: break;
            }
        });
}

// Writes the heading and then the records that LoadFromBytes reads, each layer under type 2.
// LandmarkImages goes to the settings and not into the file.
QByteArray TCvnMapLayers::SaveToBytes() const {
    ByteWriter out;
    out.U32(256).Bytes("Corvane VMI Config");
    Record(out, 1, ByteWriter().I32(MinScale).Data());
    for (const auto& layer : layers_) Record(out, 2, VmiLayerToBlob(*layer));
    Record(out, 3, ByteWriter().I32(VmiGlobals().BackgroundColor).Data());
    Record(out, 4, FontBytes(AreaFont));
    Record(out, 5, FontBytes(RoadFont));
    Record(out, 6, FontBytes(LabelFont));
    Record(out, 7, ByteWriter().F64(DetailFactor).Data());
    Record(out, 8, ByteWriter().F64(DetailSize).Data());
    Record(out, 9, ByteWriter().Bool(VmiGlobals().IncrementalRendering).Data());
    return out.Data();
}

void TCvnMapLayers::LoadFromFile(const QString& path) {
    LoadFromBytes(ReadWholeFile(path, 64 << 20));
}

void TCvnMapLayers::SaveToFile(const QString& path) const {
    SaveFile(path, SaveToBytes());
}

void TCvnMapLayers::LoadConfigFile(const QString& path) {
    ConfigFile = path;
    if (!path.isEmpty() && QFileInfo::exists(path)) LoadFromFile(path);
}

void TCvnMapLayers::SaveToSettings() const {
    if (!settingsKey_) return;
    const Settings& key = *settingsKey_;
    // The old values go first: a layer that has left the list would otherwise be read back by
    // LoadFromSettings, which takes a name it does not know for a layer.
    for (const QString& name : key.ValueNames()) key.DeleteValue(name);
    for (const auto& layer : layers_) key.WriteBytes(layer->Name, VmiLayerToBlob(*layer));
    key.WriteBytes("Background", ByteWriter().I32(VmiGlobals().BackgroundColor).Data());
    key.WriteBytes("Font", FontBytes(AreaFont));
    key.WriteBytes("RoadFont", FontBytes(RoadFont));
    key.WriteBytes("LabelFont", FontBytes(LabelFont));
    key.WriteBytes("DetailFactor", ByteWriter().F64(DetailFactor).Data());
    key.WriteBytes("DetailWeight", ByteWriter().F64(DetailSize).Data());
    key.WriteBytes("Incremental", ByteWriter().Bool(VmiGlobals().IncrementalRendering).Data());
    key.WriteBytes("LandmarkImages", ToAnsi(LandmarkImages));
    key.WriteBytes("MinScale", ByteWriter().I32(MinScale).Data());
}

void TCvnMapLayers::LoadFromSettings() {
    if (!settingsKey_) return;
    // Without a key the return above leaves the layers as they are; with one, the list is rebuilt
    // from the stored values alone.
    ClearLayers();
    const Settings& key = *settingsKey_;
    for (const QString& name : key.ValueNames()) {
        const QByteArray value = key.ReadBytes(name);
        ByteReader in(value);
        const auto is = [&](const char* known) { return name.compare(known, Qt::CaseInsensitive) == 0; };
        if (is("Background")) {
            if (value.size() >= 4) VmiGlobals().BackgroundColor = in.I32();
        } else if (is("Font")) {
            AreaFont = FontFromBytes(value, AreaFont);
        } else if (is("RoadFont")) {
            RoadFont = FontFromBytes(value, RoadFont);
        } else if (is("LabelFont")) {
            LabelFont = FontFromBytes(value, LabelFont);
        } else if (is("DetailFactor")) {
            if (value.size() >= 8) DetailFactor = in.F64();
        } else if (is("DetailWeight")) {
            if (value.size() >= 8) DetailSize = in.F64();
        } else if (is("Incremental")) {
            if (value.size() >= 1) VmiGlobals().IncrementalRendering = in.U8() != 0;
        } else if (is("LandmarkImages")) {
            LandmarkImages = FromAnsi(value);
        } else if (is("MinScale")) {
            if (value.size() >= 4) MinScale = in.I32();
        } else {
            try {
                const TCvnMapLayer layer = ReadVmiLayerInfo(value);
                layers_.push_back(std::make_unique<TCvnMapLayer>(layer));
            } catch (const EVmiLayer&) {
                // Left out, as in a file.
            }
        }
    }
}

void TCvnMapLayers::SetDetail(double factor, double size) {
    DetailFactor = std::clamp(factor, 0.01, 100.0);
    DetailSize = std::clamp(size, 0.1, 10.0);
}

void TCvnMapLayers::UpdateMap() {
    // Limited first, so that the file and the drawing get the same values: a factor of 0 is
    // written as 0.01. A path whose file is gone is not created anew.
    SetDetail(DetailFactor, DetailSize);
    if (!ConfigFile.isEmpty() && QFileInfo::exists(ConfigFile)) SaveToFile(ConfigFile);
    if (OnUpdate) OnUpdate();
}
