/*
 * Keeps the products of the account reply for the length of the run and turns them into tile links
 * for four online topographic maps. FindMarrowbyLinkDocument searches the list through the fixed
 * table of sets, and PrepareOnlineMapLink hands the document it finds to TMarrowbyLink. Products
 * must therefore be added before a map is prepared, unless its links are loaded already.
 */
#include "online/service/map_products.h"

#include <QStringList>

#include <array>

#include "core/translate.h"
#include "core/ui/message_box.h"
#include "online/maps/map_links.h"
#include "online/maps/marrowby_settings.h"
#include "online/maps/online_products.h"

namespace {

struct TOnlineSet {
    const char* Code;
    const char* MapName;
    const char* SetName;
};

constexpr std::array<TOnlineSet, 4> OnlineSets{{
    {"US", "USA Topo Map", "USA Topo Maps"},
    {"CA", "Canada Topo Map", "Canada Topo Maps"},
    {"SV", "Swedish Topo Maps", "Swedish Topo Maps"},
    {"DE", "German Topo Map", "German Topo Maps"},
}};

constexpr std::size_t FirstCapacity = 64;

std::vector<TMarrowbyMapInfo>& Infos() {
    static std::vector<TMarrowbyMapInfo> infos;
    return infos;
}

// Not emptied by ClearMarrowbyMapInfos, so an offer once made is not repeated when the account's
// products are read anew.
QStringList& OfferedProducts() {
    static QStringList offered;
    return offered;
}

bool SameFileName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

void AddMarrowbyMapInfo(TMarrowbyMapInfo info) {
    // Clearing the list keeps its capacity, so this runs only before the first product.
    if (Infos().capacity() == 0) Infos().reserve(FirstCapacity);
    Infos().push_back(std::move(info));
}

void ClearMarrowbyMapInfos() {
    Infos().clear();
}

QString FindMarrowbyLinkDocument(const QString& productCode) {
    const auto set = std::ranges::find_if(OnlineSets, [&](const TOnlineSet& s) { return productCode == s.Code; });
    if (set == OnlineSets.end()) return {};
    // Backwards, so that of two products for the same set the one added last wins.
    for (auto info = Infos().rbegin(); info != Infos().rend(); ++info) {
        // The set a product opens, which the account may name apart from the product ("USA Topo Maps - 1 Year").
        const bool ofSet =
            info->MapSet.isEmpty() ? info->Name == set->SetName : SameFileName(info->MapSet, set->SetName);
        if (info->Kind == "Marrowby" && ofSet) return info->LinkDocument;
    }
    return {};
}

bool IsOnlineTopoMapSet(const QString& mapSet) {
    return std::ranges::any_of(OnlineSets, [&](const TOnlineSet& set) { return SameFileName(mapSet, set.SetName); });
}

// "usa topo maps" gives "USA Topo Map", the library's name for it; the Swedish entry is named like
// its set.
QString OnlineMapEntryOfSet(const QString& mapSet) {
    for (const TOnlineSet& set : OnlineSets) {
        if (SameFileName(mapSet, set.SetName)) return set.MapName;
    }
    return {};
}

bool PrepareOnlineMapLink(const QString& mapName) {
    const QString code = ProductCodeOfName(mapName);
    if (code.isEmpty()) return false;
    TMarrowbyLink& links = TMarrowbyLink::Instance();
    TMarrowbySettings settings = LoadMarrowbySettings();
    if (settings.Offline && !links.IsOfflineConfirmed()) {
        const bool goOnline =
            Confirm(Translate("MARROWBY_00610", "Corvane is using Marrowby Maps in \"Off Line Mode\".") + "\r" +
                    Translate("MARROWBY_00611",
                              "Would you like to change to \"On Line Mode\" which "
                              "allows maps to be downloaded from the internet?"));
        if (goOnline) {
            settings.Offline = false;
            SaveMarrowbySettings(settings);
        }
        // A refusal is remembered, so the question is not put again while the maps stay offline.
        links.SetOfflineConfirmed(!goOnline);
    }
    // Offline counts as prepared although no links were loaded.
    if (settings.Offline) return true;
    // Once online the refusal is dropped, so a later switch to offline asks again.
    links.SetOfflineConfirmed(false);
    return links.HasLinks(code) || links.LoadLinks("0", FindMarrowbyLinkDocument(code).toUtf8());
}

bool WasShownForProduct(const QString& productName) {
    if (OfferedProducts().contains(productName, Qt::CaseInsensitive)) return true;
    OfferedProducts() << productName;
    return false;
}
