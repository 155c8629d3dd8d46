#pragma once

#include <QStringList>

#include <vector>

#include "platform/errors.h"

class ECvnManifest : public ECorvane {
    using ECorvane::ECorvane;
};

/// One installable item of a data pack.
struct TManifestItem {
    enum class Kind { Unknown, Elevation, Places, Streets, Maps };
    enum class Copying { Always, Ask, Never };

    QString Id;
    /// 0 when the manifest gives none.
    int Version = 0;
    QString Name;
    Kind Type = Kind::Unknown;
    QString Description;
    /// The item's folder in the pack.
    QString Source;
    QString Copyright;
    QString RightsNotice;
    QString LibFolder;
    QString Destination;
    Copying CopyOption = Copying::Always;
    QStringList Files;
    QString Application;
};

QString KindText(TManifestItem::Kind kind);
/// Throws for a word that is none of them, whatever its case.
TManifestItem::Kind KindFromText(const QString& text);
QString CopyingText(TManifestItem::Copying copying);
TManifestItem::Copying CopyingFromText(const QString& text);

/// "Manifest.CDM": what a data pack holds, or what was installed from packs. An XML document in ISO-8859-1.
class TCvnManifest {
public:
    /// A pack archive's own manifest is the entry "Manifest.CDM" at its top, read as XML and never as an archive
    /// again. An archive without one gives an empty manifest.
    void LoadFromFile(const QString& path);
    void LoadFromBytes(const QByteArray& document);
    void SaveToFile(const QString& path) const;
    QByteArray ToBytes() const;
    void Clear();

    std::vector<TManifestItem> Items;
    /// The label of the pack's next disc.
    QString Next;

    /// The highest version recorded for the id; nothing when there is none.
    std::optional<int> HighestVersion(const QString& id) const;
};

/// The "Manifest.CDM" entry at the top of a ZIP archive, whatever its case.
bool ArchiveHasManifest(const QString& path);
