#include "maplibrary/library_file.h"

#include <QFileInfo>

#include <unordered_set>

#include "core/crypto/crc.h"
#include "core/profile/app_profile.h"
#include "core/translate.h"
#include "core/ui/splash_screen.h"
#include "maplibrary/map_library.h"
#include "maprecord/record_loaders.h"
#include "platform/byte_stream.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/volumes.h"

namespace {

enum EntryType : std::uint8_t { FolderEntry, MapEntry };
enum EntryFlag : std::uint8_t { HasCrc = 1, Unchecked = 2 };
constexpr std::size_t HeaderSize = 6;

struct TEntry {
    std::uint8_t Type;
    std::uint8_t Flags;
    QByteArray Payload;
};

TEntry ReadEntry(ByteReader& in) {
    TEntry entry{in.U8(), in.U8(), {}};
    const std::size_t size = in.U32();
    const bool hasCrc = entry.Flags & HasCrc;
    if (size + (hasCrc ? 4 : 0) > in.Remaining()) throw EBadData(Translate("G01080", "Short read on entry."));
    entry.Payload = in.Bytes(size);
    if (hasCrc && in.U32() != Crc32(entry.Payload)) throw EBadData(Translate("G01090", "CRC Error"));
    return entry;
}

void WriteEntry(ByteWriter& out, EntryType type, std::uint8_t flags, const QByteArray& payload) {
    out.U8(type).U8(flags | HasCrc).U32(payload.size()).Bytes(payload).U32(Crc32(payload));
}

TFolder& ReadFolder(const TEntry& entry, TMapTree& tree) {
    const QString path = DecodeStoredText(entry.Payload);
    if (!path.startsWith('\\')) throw EBadData("Not a folder path");
    ShowSplashStatus(Translate("MapLibrary.Loading", "Loading Map Library : ") + path);
    TFolder& folder = tree.FolderOfPath(path);
    if (entry.Flags & Unchecked) tree.SetChecked(folder, false);
    return folder;
}

/// False for what another part of the program lists anew in each run.
bool IsStored(const TCvnMapInfo& map) {
    if (map.IsKrenlowMap) return false;
    if (map.SourceIndex > 0 && (HasExtension(map.FileName, ".THF") || HasExtension(map.FileName, ".TOC"))) return false;
    return !map.IsVectorMap || !(map.SourceData.left(9).toUpper() == "SWISSMAP:" || IsMarrowbyMapId(map.FileName) ||
                                 map.FileName.startsWith("Marrowby-$$$:"));
}

/// A path on a disk of this machine, rather than on a card, stick or disc, or a drive of another system.
bool IsOnFixedDisk(const QString& path) {
    return path.startsWith('/') && !IsOnRemovableVolume(path);
}

/// The chart-card charts that a run keeps listing: a chart's file once in the library, and not when it is gone from a
/// disk that stays in the machine. The scan of the cards lists the others anew.
class TChartCardRule {
public:
    explicit TChartCardRule(const TMapTree& tree) : tree_(tree) {}

    bool Keeps(const TCvnMapInfo& map) {
        if (!IsSelvarinChartFile(ExtensionOf(map.FileName))) return true;
        if (!QFileInfo::exists(map.FileName) && IsOnFixedDisk(map.FileName)) return false;
        if (!GetAppProfile().ChartCardIndexing) return true;
        if (listed_.empty()) {
            for (const TCvnMapInfo* other : tree_.AllItems()) listed_.insert(FileNameOf(other->FileName).toUpper());
        }
        return listed_.insert(FileNameOf(map.FileName).toUpper()).second;
    }

    /// Another map of any kind was kept.
    void Kept(const TCvnMapInfo& map) {
        if (!listed_.empty()) listed_.insert(FileNameOf(map.FileName).toUpper());
    }

private:
    const TMapTree& tree_;
    /// Upper-cased file names, without folder, of the maps in the tree; filled when the first chart is met.
    std::unordered_set<QString> listed_;
};

}  // namespace

bool IsMarrowbyMapId(const QString& text) {
    return text.startsWith("MARROWBY:");
}

bool IsSelvarinChartFile(const QString& extension) {
    return extension.compare(".SV2", Qt::CaseInsensitive) == 0 || extension.compare(".SV3", Qt::CaseInsensitive) == 0;
}

int ReadMapLibrary(const QByteArray& bytes, TMapTree& tree, const QString& baseFolder) {
    const TTreeUpdate update(tree);
    const QString tileHost = OnlineTileHost.Get();
    const bool keepsEnc = GetAppProfile().HasFeature(Feature::Enc);
    TChartCardRule chartCards(tree);
    const auto readMap = [&](const QByteArray& payload, TFolder& folder) {
        auto map = std::make_shared<TCvnMapInfo>();
        map->ReadRecord(payload);
        if (!tileHost.isEmpty() && map->FileName.startsWith(tileHost)) return;
        if ((!keepsEnc && map->IsEncCellMap()) || folder.HasItemNamed(map->Name)) return;
        if (map->FileName.startsWith('0')) map->FileName = baseFolder + FileNameOf(map->FileName);
        if (!chartCards.Keeps(*map)) return;
        if (map->IsEncCellMap() && RecordLoaders().EncCollectionScale)
            map->Scale = RecordLoaders().EncCollectionScale(*map);
        chartCards.Kept(*map);
        tree.Add(folder, std::move(map));
    };

    ByteReader in(bytes);
    TFolder* folder = nullptr;
    int passedOver = 0;
    while (in.Remaining() >= HeaderSize) {
        const TEntry entry = ReadEntry(in);
        try {
            if (entry.Type == FolderEntry) {
                folder = nullptr;
                folder = &ReadFolder(entry, tree);
            } else if (entry.Type == MapEntry && folder) {
                readMap(entry.Payload, *folder);
            } else {
                ++passedOver;
            }
        } catch (const ECorvane&) {
            ++passedOver;
            // The maps after a folder record that makes no sense go to the top folder, not to the folder before.
            if (!folder) folder = &tree.FolderOfPath(TMapLibrary::RootFolder);
        }
    }
    return passedOver + !in.AtEnd();
}

QByteArray WriteMapLibrary(const TMapTree& tree) {
    ByteWriter out;
    for (const TFolder* folder : tree.Folders()) {
        WriteEntry(out, FolderEntry, folder->Checked() ? 0 : Unchecked, EncodeStoredText(folder->Path()));
        for (const TCvnMapInfo* map : TMapTree::ItemsOf(*folder)) {
            if (IsStored(*map)) WriteEntry(out, MapEntry, 0, map->WriteRecord());
        }
    }
    return out.Data();
}
