#pragma once

#include <QStringList>

#include <memory>
#include <vector>

#include "platform/settings.h"

class TEarthComponent;

/// The seed of the layer file's key; one value for every layer file of an installation.
inline const TSetting<int> LayerFileSeed{"GE", "LayerFileSeed", 0x3D7A19C5};

/// A file of records held whole in memory: int32, a text (int32 length and its stored bytes), a boolean byte; all
/// little-endian. Enciphered, every whole 8-byte block from the start is Blowfish in ECB mode and a shorter tail stays
/// plain.
class TCvnFileStream {
public:
    /// Loads the file when it exists; throws EFileError when it cannot be read.
    TCvnFileStream(QString fileName, std::uint32_t seed, bool enciphered);

    /// Writes the file through `SaveFile` and clears the changed mark.
    void SaveFile();
    bool Changed() const { return changed_; }
    const QByteArray& Content() const { return content_; }

    void WriteInt(std::int32_t value);
    void WriteString(const QString& value);
    void WriteBool(bool value);
    /// 0, or -2 with fewer than 4 bytes left.
    int ReadInt(std::int32_t& value);
    /// 0, or -8 when the length cannot be read or passes the end.
    int ReadString(QString& value);
    /// 0, or -9 at the end.
    int ReadBool(bool& value);

    /// The sixteen key bytes: the seed as eight hexadecimal digits in a field of 8, each digit's code in two digits.
    static QByteArray KeyFromSeed(std::uint32_t seed);
    static QByteArray Cipher(QByteArray content, const QByteArray& key, bool encipher);

private:
    QString fileName_;
    bool enciphered_;
    QByteArray key_;
    QByteArray content_;
    qsizetype position_ = 0;
    bool changed_ = false;
};

enum class LayerKind : std::uint8_t { Unknown = 0, Waypoints = 1, Lines = 2, MapOverlay = 5 };

class TCvnFeatureList;

/// One document shown on the globe.
class TCvnFeature {
public:
    static constexpr int DefaultOpacity = 224;

    TCvnFeature(TCvnFeatureList& list, int opacity, bool visible, QString imageFile, QString kml, LayerKind kind,
                QString name, QString title);

    /// Unique: the globe knows the layer by it, and it names the document.
    QString Title;
    /// The map's, for overlays.
    QString Name;
    LayerKind Kind = LayerKind::Unknown;
    QString Kml;
    QString ImageFile;
    bool Visible = false;
    int Opacity = DefaultOpacity;
    bool ChangedInWindow = false;
    bool Removed = false;

    void SetVisible(bool visible);
    /// Rebuilds and sends the document of routes, tracks and overlays with the new colour alpha.
    void SetOpacity(int opacity);
    /// Keeps the title up to its first '-' and appends the list's next suffix.
    void MakeUniqueTitle();

    bool LoadFromStream(TCvnFileStream& stream);
    void SaveToStream(TCvnFileStream& stream) const;

private:
    TCvnFeatureList& list_;
    bool busy_ = false;
};

/// The layers, each under the name that the user gives it, and their file in the globe's data folder.
class TCvnFeatureList {
public:
    struct TEntry {
        QString DisplayName;
        std::unique_ptr<TCvnFeature> Layer;
    };

    /// `component` may be null.
    TCvnFeatureList(TEarthComponent* component, const QString& productId, std::uint32_t seed);
    ~TCvnFeatureList();

    TEarthComponent* Component() const { return component_; }
    int Count() const { return static_cast<int>(entries_.size()); }
    /// The layer's title becomes its name. -1 for null.
    int Add(std::unique_ptr<TCvnFeature> layer);
    TCvnFeature* GetLayer(int index) const;
    QString DisplayName(int index) const;
    void SetDisplayName(int index, const QString& name);
    /// Deletes the layer's image file too.
    void Delete(int index);
    void Clear();
    /// Empties the list and deletes the image of each of its layers. The pictures of other layer files in the same
    /// folder, such as one set aside, a backup or another edition's, stay.
    void ClearOverlayImages();

    /// Hiding keeps each layer's visibility, and showing gives it back to the globe: for a capture of the bare globe.
    void SetAllVisible(bool visible);
    /// Sends every document again, in list order.
    void ReloadAll();

    QString NextUniqueSuffix();
    QString NextOverlayFileName(const QString& folder);
    QString LayerFileName(const QString& folder) const { return folder + baseName_ + ".dsk"; }
    QString BackupFileName(const QString& folder) const { return folder + baseName_ + ".~dsk"; }

    /// A file of another version is kept aside once there are layers to save in its place. Throws EFileError.
    void SaveToFolder(const QString& folder);
    /// Gives the number of layers that could not be read, at least 1 for a file that is damaged or of another seed.
    /// Such a file is moved aside and the backup kept; without a file, the backup is read. A file of another version
    /// gives no layers and stays where it is.
    int LoadFromFolder(const QString& folder);

private:
    bool IsOfAnotherVersion(const QString& file) const;
    QString SetAsideFileName(const QString& folder);
    void DeleteRemovedImages() const;

    TEarthComponent* component_;
    QString baseName_;
    std::uint32_t seed_;
    std::vector<TEntry> entries_;
    /// After a load that found the file damaged, the backup may be the only good copy: no save of the run replaces it.
    bool backupKept_ = false;
    std::int64_t counter_;
    int dayNumber_;
};
