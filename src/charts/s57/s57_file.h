#pragma once

#include <QStringList>

#include "charts/iso8211/iso8211.h"
#include "charts/s57/s57_feature.h"

struct ES57File : ECorvane {
    using ECorvane::ECorvane;
};

/// What the first data record says of a cell or an update.
struct TS57Info {
    bool IsUpdate = false;
    int IntendedUsage = 0;
    QString DataSetName;
    int Edition = 0;
    int UpdateNumber = 0;
    /// Both as YYYYMMDD.
    QString UpdateDate;
    QString IssueDate;
    int Agency = 0;
    QString Comment;
    S57Encoding NationalEncoding = S57Encoding::Latin1;

    static TS57Info Read(const TIso8211Record& record);
    /// Reads no more than the head of the file.
    static TS57Info LoadFromFile(const QString& fileName);
};

/// The record name and number with which VRID, FRID and every pointer to a vector record begin.
using TRecordIdentity = std::uint64_t;

inline TRecordIdentity ReadRecordIdentity(ByteReader& in) {
    const TRecordIdentity name = in.U8();
    return name << 32 | in.U32();
}

class TS57PatchFile : public TIso8211 {
public:
    /// Stores `Info.UpdateNumber` in the file.
    QByteArray SaveToStream() override;
    /// Stores `Info.UpdateNumber` in the DSID field, as saving does.
    void StoreUpdateNumber();

    TS57Info Info;

protected:
    void Loaded() override;
};

/// A chart cell, into which updates are merged.
class TS57File : public TS57PatchFile {
public:
    /// An update that does not fit throws ES57File, or with `messages` is noted there. After any other exception the
    /// cell is partly updated and must be dropped.
    void ApplyUpdate(const TS57PatchFile& patch, QStringList* messages = nullptr);
    void ApplyUpdateFile(const QString& fileName, QStringList* messages = nullptr);
    /// Applies in turn each of the files whose update number is above the cell's by then: as so many calls of
    /// `ApplyUpdateFile`, which the records are looked up and numbered for only once. An abort ends the run, and
    /// leaves the cell partly updated.
    void ApplyNewerUpdateFiles(const QStringList& fileNames, QStringList* messages = nullptr);

private:
    bool Accepts(const TS57PatchFile& patch, QStringList* messages) const;
    /// `identities` are those of the records, and go on being so. The deleted records stay without fields. False
    /// when it was aborted.
    bool Merge(const TS57PatchFile& patch, std::vector<TRecordIdentity>& identities);
};
