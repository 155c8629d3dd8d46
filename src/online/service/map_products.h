#pragma once

#include <QString>

#include <functional>
#include <vector>

// The online map products of the logged-in account, for the run, with the link documents of their tiles.

/// One product as the account reply gives it.
struct TMarrowbyMapInfo {
    QString Name;
    /// "Marrowby" for the online topographic maps.
    QString Kind;
    QString Extra;
    QString LinkDocument;
    /// The map set that the product opens (its name unless the account says otherwise).
    QString MapSet;
};

void AddMarrowbyMapInfo(TMarrowbyMapInfo info);
void ClearMarrowbyMapInfos();

/// "US", "CA", "SV" or "DE": the document of the last product of that map set that was added; empty for none.
QString FindMarrowbyLinkDocument(const QString& productCode);
/// The map set that an account product row opens, and the library entry of that set; empty for other sets.
QString OnlineMapEntryOfSet(const QString& mapSet);
bool IsOnlineTopoMapSet(const QString& mapSet);

/// Makes the links of an online map's product available from the account's link document, unless the user keeps
/// working offline (asked once a run). False for a map that is not online, or a product without links.
bool PrepareOnlineMapLink(const QString& mapName);

/// Whether the automatic offer was made for this product already in the run; a new name is noted.
bool WasShownForProduct(const QString& productName);
