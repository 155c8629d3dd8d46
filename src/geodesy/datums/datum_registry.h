#pragma once

#include <QHash>

#include <deque>

#include "geodesy/datums/datum.h"

struct TDatumGroup {
    QString Name;
    std::deque<TDatum> Datums;
};

/// The datums that the user can choose from. Pointers to them stay valid for as long as the registry lives.
class TDatumRegistry {
public:
    /// The compiled-in table and chart codes, then the user's file where it can be read.
    static TDatumRegistry Load(const QString& userDatumFile);

    TDatumRegistry() = default;
    TDatumRegistry(TDatumRegistry&&) = default;

    const std::deque<TDatumGroup>& Groups() const { return groups_; }
    /// The first datum of that name, whatever its case and blanks; null when there is none.
    const TDatum* FindDatum(const QString& name) const;
    /// The code is up to four characters, the first in the highest byte, ending at a zero. Null when it is unknown.
    const TDatum* FindByChartCode(std::uint32_t code) const;
    /// The datums whose names contain `text`, case-blind; none for an empty text.
    std::vector<const TDatum*> Search(const QString& text) const;

    /// Adds the groups of a datum container. Throws EBadData.
    void LoadDatumStream(const QByteArray& container);
    /// Adds one datum a line. Comments and lines that are no datum are passed over.
    void LoadUserDatums(const QByteArray& text, const QString& groupName);
    /// Lines of code, datum name and description.
    void LoadChartDatumCodes(const QByteArray& text);

private:
    void ReadRecords(const QByteArray& records);
    void IndexNames();

    std::deque<TDatumGroup> groups_;
    /// By case-folded `GetDatumKey`.
    QHash<QString, const TDatum*> byKey_;
    /// By upper-case code.
    QHash<QString, const TDatum*> chartCodes_;
};

/// The program's registry, filled on first use and never changed.
const TDatumRegistry& DatumRegistry();
