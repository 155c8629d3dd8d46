#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "core/types.h"

class TVMI;

/// The five texts of an address, as typed or as sent to the engine.
struct TAddressQuery {
    QString Street;
    QString District;
    QString City;
    QString State;
    QString Country;
};

/// One place that the search found.
struct TAddressHit {
    QString Street;
    QString District;
    QString City;
    QString State;
    QString Country;
    TLatLong Position;
};

enum class TAddressPage { Cities, Streets };

/// Whether a value is the typed word or begins with it and a blank; an empty word matches all. Case-blind.
bool MatchesWord(const QString& value, const QString& typed);

/// The query as the engine takes it: a full state name, the engine's own names of countries and of the parts of the
/// United Kingdom in English, and "*" behind the texts that may match a beginning.
TAddressQuery PrepareAddressQuery(const TAddressQuery& typed, TAddressPage page, bool wholeWords, bool english);

/// The hits of an answer, without those that fail the whole words typed and without repeats. A position that is not a
/// number throws ECorvane; with `failure` given, it ends the walk instead, and the hits before it are kept.
std::vector<TAddressHit> ParseAddressAnswer(const QString& answer, TAddressPage page, bool english,
                                            const TAddressQuery& typed, bool wholeWords, QString* failure = nullptr);

/// Asks the search indexes of all GMF maps at once. Each index is open only while it is asked.
class TVmiSearch {
public:
    TVmiSearch();
    ~TVmiSearch();

    /// Once a path, in any case. Throws EVmi when the engine is missing.
    void AddMap(const QString& searchIndexPath);
    void CloseMaps();
    std::size_t Count() const { return engines_.size(); }

    QString FindCity(const QString& city, const QString& state, const QString& country);
    QString FindRoad(const QString& street, const QString& district, const QString& city, const QString& state,
                     const QString& country);

private:
    template <class Ask>
    QString AskAll(const Ask& ask);

    std::vector<std::unique_ptr<TVMI>> engines_;
};
