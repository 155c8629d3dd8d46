#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/geo/lat_long_box.h"
#include "platform/errors.h"

class ByteReader;
class TCvnPointsOfInterest;
class TCvnPoiGroup;
class TPoiFile;

struct ECvnPOI : ECorvane {
    using ECorvane::ECorvane;
};
struct ECvnPOILoadLimit : ECvnPOI {
    ECvnPOILoadLimit() : ECvnPOI("Too many points") {}
};

/// Degrees a unit of a stored coordinate: 360 / (2^31 - 1).
inline constexpr double PoiCoordinateUnit = 360.0 / 2147483647.0;
/// Half-degree cells: 720 columns of longitude by 360 rows of latitude.
inline constexpr int PoiCellColumns = 720;
inline constexpr int PoiCellRows = 360;
/// No query reads more records than this.
inline constexpr int PoiQueryLimit = 900000;
inline constexpr TLatLongBox EmptyPoiBox{-1.7e308, 1.7e308, 1.7e308, -1.7e308};

struct TPoiAttributeInfo {
    QString Name;
    int Kind = 0;
    /// 1 to 3: the attribute's label is that category field's label.
    int CategoryBinding = 0;
    bool IsName = false;
    bool ShownInDetails = true;
    QString DisplayLabel;
    QString ValueLookupSwitch;
    std::vector<std::pair<QString, QString>> ValueLookup;
    QString ImageLookupSwitch;
    std::vector<std::pair<QString, QImage>> ImageLookup;
};

/// One place, read from its record on demand.
class TCvnPOI {
public:
    QString Name;
    TLatLong Location;
    const TCvnPointsOfInterest* Database = nullptr;
    const TCvnPoiGroup* Group = nullptr;
    int GroupIndex = -1;
    /// Index into each field's value list in file order; -1 none.
    std::array<int, 3> Categories{-1, -1, -1};
    /// Index into the attribute-value table; -1 none (or the text of `OwnValues` in a copy).
    std::vector<int> ValueNumbers;
    std::vector<QString> OwnValues;
    qint32 AttachmentSize = 0;
    quint8 AttachmentKind = 0;
    qint64 AttachmentOffset = 0;
    QString AttachmentFileName;
    /// Metres from the reference position; -1 not computed.
    double Distance = -1;
    /// Where the record starts in the file.
    qint64 RecordOffset = -1;

    /// Field 1 to 3; empty when there is none.
    QString GetCategory(int field) const;
    /// Field 0 to 2; throws ECvnPOI when the number does not name a value.
    QString GetCategoryChecked(int field) const;
    int AttributeCount() const { return static_cast<int>(ValueNumbers.size()); }
    QString GetAttributeValue(int index) const;
    QString GetAttributeDisplayValue(int index) const;
    QString GetAttributeLabel(int index) const;
    bool IsAttributeShown(int index) const;
    QImage GetAttributeImage(int index) const;
    bool HasAttachment() const { return AttachmentSize > 0; }
    /// A copy that carries its attribute texts, so that it outlives the cells it came from.
    std::unique_ptr<TCvnPOI> Clone() const;
    /// Extracts the attached file into the run's private folder and gives its path; empty without attachment.
    QString GetAttachmentFileName() const;

    /// One record; the reader ends at the record's end.
    void LoadFromStream(ByteReader& in);

private:
    const TPoiAttributeInfo* Attribute(int index) const;
};

/// What tells one state of a file from another: a copy still being written grows, a new copy is another file.
struct TPoiFileStamp {
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    quint64 Inode = 0;
    bool operator==(const TPoiFileStamp&) const = default;
};

/// One half-degree cell of a group; only cells that hold places are stored.
struct TPoiGeoCell {
    int Index = 0;
    int Count = 0;
    qint64 Offset = 0;
    qint64 Length = 0;
    bool Loaded = false;
    /// The file as it was when the cell could not be read; the cell is not read again until the file changes.
    std::optional<TPoiFileStamp> FailedAt;
    std::vector<std::unique_ptr<TCvnPOI>> Pois;

    TLatLongBox Box() const;
};

class TCvnPoiGroup {
public:
    TLatLongBox Extent = EmptyPoiBox;
    QString Name;
    QString Description;
    double MinimumScale = 1;
    double MaximumScale = 200000;
    int Number = -1;
    double Date = 0;
    std::vector<TPoiAttributeInfo> Attributes;
    QImage Icon;
    int CircleRadius = 5;
    int CirclePenWidth = 3;
    quint32 CircleColor = 0xFF00FF00;
    QString FontName = "Times New Roman";
    float FontSize = 10;
    int FontStyle = 0;
    quint32 TextColor = 0xFF000080;
    int LabelPlacement = 4;
    int LabelStyle = 3;
    quint32 HaloColor = 0xFFFFFFFF;
    int PoiCount = 0;

    bool DrawnAtScale(double scale) const { return MinimumScale <= scale && scale <= MaximumScale; }
    /// The places in cells that touch the box; nothing is read.
    qint64 CountInBox(const TLatLongBox& box) const;
    /// What a collection does with the cells in memory that do not touch its box.
    enum class TCellsOutside {
        /// Freed: the box is the view, and cells that left it are read again when they come back.
        Freed,
        /// Kept: the box is that of a page or a picture, and the view still shows places of those cells.
        Kept,
    };
    /// Appends the places of the cells that touch the box, reading cells that are not in memory. The references stay
    /// good until a later collection frees their cell. A cell that cannot be read is left out: the other cells are
    /// collected, then its failure is thrown, once; it is read again only when the file has changed.
    void CollectInBox(const TLatLongBox& box, std::vector<const TCvnPOI*>& list,
                      TCellsOutside outside = TCellsOutside::Freed);
    const std::vector<TPoiGeoCell>& Cells() const { return cells_; }

private:
    friend class TCvnPointsOfInterest;
    void LoadFromStream(ByteReader& in, int version);
    void LoadCellTable(ByteReader& in);
    void LoadCell(TPoiGeoCell& cell, TPoiFile& file);
    std::vector<std::unique_ptr<TCvnPOI>> ReadCell(const TPoiGeoCell& cell, TPoiFile& file);

    TCvnPointsOfInterest* database_ = nullptr;
    /// Sorted by index: column i times 360 plus row j.
    std::vector<TPoiGeoCell> cells_;
};

/// A node of the three-level category tree.
struct TPoiTreeNode {
    int Level = 0;
    int Category = -1;
    int PoiCount = 0;
    qint64 OffsetsPosition = -1;
    qint32 OffsetsLength = 0;
    std::vector<TPoiTreeNode> Children;
};

/// The values chosen in one field: none matches nothing; one empty entry (or an empty list where allowed) any.
using TPoiSelection = QStringList;

/// One points-of-interest file, opened read-only; its records stay on disk until asked for.
class TCvnPointsOfInterest {
public:
    TCvnPointsOfInterest();
    ~TCvnPointsOfInterest();
    TCvnPointsOfInterest(const TCvnPointsOfInterest&) = delete;
    TCvnPointsOfInterest& operator=(const TCvnPointsOfInterest&) = delete;

    /// Throws ECvnPOI or EBadData.
    void LoadFromFile(const QString& path);
    void Clear();

    const QString& Title() const { return title_; }
    const QString& FileName() const { return fileName_; }
    const TLatLongBox& Extent() const { return extent_; }
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TCvnPoiGroup* GetGroup(int index) const;
    const QString& NameLabel() const { return nameLabel_; }
    /// Field 1 to 3; empty otherwise.
    QString GetFieldLabel(int field) const;
    int GetCategoryCount(int field) const;
    QString GetCategoryText(int field, int index) const;
    /// The texts of the field-2 or field-3 values that occur with a field-1 value, in stored order.
    void GetRelatedValues(int field1Index, int field, QStringList& target) const;
    const std::vector<TPoiTreeNode>& Tree() const { return tree_; }

    /// The number of places under the matching third-level nodes.
    qint64 CountPois(const TPoiSelection& field1, const TPoiSelection& field2, const TPoiSelection& field3) const;
    /// The places of the matching category nodes, read in file order. Throws ECvnPOILoadLimit over the limit.
    std::vector<std::unique_ptr<TCvnPOI>> FindPois(const TPoiSelection& field1, const TPoiSelection& field2,
                                                   const TPoiSelection& field3) const;
    /// The places whose name begins with the text, ignoring ASCII case, in order of name.
    std::vector<std::unique_ptr<TCvnPOI>> SearchPoiNames(const QString& text) const;
    /// Told what a long step is doing, and an empty text when it is done.
    std::function<void(const QString&)> OnProgress;

    /// Reads the record at an absolute offset and binds it to this database.
    std::unique_ptr<TCvnPOI> ReadPoi(TPoiFile& file, qint64 offset) const;
    void BindPoi(TCvnPOI& poi) const;
    /// The byte of the header that says how cells are stored.
    int CellEncoding() const { return cellEncoding_; }

private:
    /// A place's attribute numbers index `attributeValues_`.
    friend class TCvnPOI;

    void LoadCategories(const QByteArray& block);
    void LoadNameIndex(ByteReader& in);
    void LoadTree(ByteReader& in);
    std::vector<qint64> LoadOffsets(TPoiFile& file, const TPoiTreeNode& node) const;

    QString title_;
    QString fileName_;
    TLatLongBox extent_ = EmptyPoiBox;
    /// In file order: the numbers in records index these lists.
    std::array<QStringList, 3> categories_;
    /// Per field-1 value: the related field-2 and field-3 value numbers.
    std::vector<std::array<std::vector<int>, 2>> related_;
    QStringList attributeValues_;
    QString nameLabel_;
    std::array<QString, 3> fieldLabels_;
    std::vector<std::unique_ptr<TCvnPoiGroup>> groups_;
    int cellEncoding_ = 0;
    qint64 fileSize_ = 0;
    /// Upper-case key of three bytes, NUL padded, to the absolute offset of its name block.
    std::map<QByteArray, qint64> nameKeys_;
    std::vector<TPoiTreeNode> tree_;
};

/// Reads the title without loading the database; empty for any file that is not a readable database.
QString ReadPoiFileTitle(const QString& path);
/// The key of the name index under which a name or a search text falls.
QByteArray PoiNameKey(const QString& text);
/// Where the attachments of this run are put: a private folder.
QString PoiAttachmentFolder();
