#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "platform/errors.h"

struct ECloError : ECorvane {
    using ECorvane::ECorvane;
};

/// One place of a place-name file. A position that cannot be read is latitude -91, longitude -181.
struct TCloRec {
    qint32 RecordNumber = -1;
    double Latitude = 0;
    double Longitude = 0;
    QString Name;
    QString SearchName;
    QString Comment;
    QString Code;
    QString Extra;
    /// 0 for the forms 0 and separated, 1 for the forms 1 to 3.
    quint8 FormFlag = 0;
};

/// The four bytes "CLO" and 5, read as a little-endian number: the separated form.
inline constexpr qint32 CloSeparatedType = 0x054F4C43;

/// A region table that a file of the separated form names as the value map of its code column, in place of a map of
/// its own; stored as the map's entry count, negated.
enum class TCloRegionTable { None = 0, CanadianProvinces = 1, UsStates = 2, Countries = 3 };

/// Where each field of the separated form lies: 1-based column numbers, 0 for none.
struct TCloColumns {
    enum Column {
        Name,
        SearchName,
        Comment,
        Code,
        Extra,
        LatDegrees,
        LatMinutes,
        LatSeconds,
        LatHemisphere,
        LonDegrees,
        LonMinutes,
        LonSeconds,
        LonHemisphere,
        LatPacked,
        LatPackedSouth,
        LonPacked,
        LonPackedWest,
        Count
    };
    QChar Separator = '\t';
    std::array<quint8, Count> Numbers{};
    /// Entries "code=name" for the code column.
    QStringList ValueMap;
    /// When set, the reader takes that table, translated, as the value map.
    TCloRegionTable RegionTable = TCloRegionTable::None;
};

/// Reads places by number from a place-name file: text lines, 256 to a zlib block.
class TCloReader {
public:
    /// Throws EFileError or ECloError.
    explicit TCloReader(const QString& path);

    const QString& Path() const { return path_; }
    int BlockCount() const { return static_cast<int>(offsets_.size()) - 1; }
    /// Every place of the file.
    int RecordCount();
    /// Throws ECloError "Invalid Record Number" or "Invalid Block Number", and the zlib error of a damaged block; the
    /// current block and the last record stay as they were.
    TCloRec GetRecord(qint32 number);
    /// Throws ECloError "Invalid Block Number".
    void LoadBlock(int block);

private:
    /// The lines of a block, which does not become the current one.
    QStringList ReadBlock(int block);

    QString path_;
    QFile file_;
    qint32 type_ = 0;
    std::vector<quint32> offsets_;
    TCloColumns columns_;
    int current_ = -1;
    QStringList lines_;
    TCloRec cached_;
    int recordCount_ = -1;
};

/// Packed degrees: the last two digits seconds, the two before minutes, the rest degrees; -361 for a length other
/// than 5 to 7. Throws EBadData for a text that is not a number.
double ParseCloDms(const QString& text);
TCloRec ParseCloTabRecord(const QString& line);
TCloRec ParseCloRecordForm1(const QString& line);
TCloRec ParseCloRecordForm2(const QString& line);
TCloRec ParseCloSeparatedRecord(const QString& line, const TCloColumns& columns);

/// Lines as a file's block holds them: cut at CR, LF or both, empty lines skipped, at most 256, and nothing after
/// the last line end.
QStringList SplitCloBlock(const QByteArray& text);

/// Builds the tables of region names below in the current language. The program's start-up calls it once, after the
/// translations are loaded; the tables are kept for the run.
void InitRegionNames();
/// Entries "code=name", the form of a value map: Canadian provinces, United States states, and countries by their
/// FIPS 10-4 code. Empty until `InitRegionNames`.
const QStringList& CanadianRegionNames();
const QStringList& UsRegionNames();
const QStringList& CountryNames();
/// One of the three; empty for none.
const QStringList& RegionNames(TCloRegionTable table);
/// The English description of a feature designation code (GNS), or empty.
QString FeatureDesignation(const QString& code);

/// Places drawn from several files, 8 bytes each (file number, record number), kept in zlib blocks of 4096.
class TPlaceIndex {
public:
    static constexpr int BlockEntries = 4096;
    struct TEntry {
        qint32 File = 0;
        qint32 Record = 0;
    };

    void Clear();
    /// Appends the entries; they are packed as each block fills.
    void Append(const TEntry& entry);
    /// Packs what is left; call before reading.
    void Finish();
    int Count() const { return count_; }
    /// Throws ECloError "Invalid record index" outside 0 to count - 1.
    TEntry GetFeatureIndexEntry(int n);

private:
    QByteArray stream_;
    std::vector<quint32> offsets_{0};
    QByteArray open_;
    int count_ = 0;
    int current_ = -1;
    std::vector<TEntry> entries_;
};

/// Lays out a place-name file: the form that `TCloReader` reads.
QByteArray WriteCloFile(qint32 type, const QStringList& lines, const TCloColumns& columns = {});
