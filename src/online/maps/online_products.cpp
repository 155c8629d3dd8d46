/*
 * Translates between product numbers, codes, display names and map ids through one table, and
 * remembers which of two folder names the library uses. That choice is shared by the whole process
 * and stays at the newer name until SetOnlineFolderName finds the older one.
 */
#include "online/maps/online_products.h"

#include <array>

namespace {

struct TProductIdentity {
    const char* Code;
    const char* Name;
};

// The position matters: product n sits at n - 1, so product 3 finds SV at index 2.
constexpr std::array<TProductIdentity, 4> Identities{{
    {"US", "USA Topo Map"},
    {"CA", "Canada Topo Map"},
    {"SV", "Swedish Topo Maps"},
    {"DE", "German Topo Map"},
}};

constexpr const char* MapIdPrefix = "MARROWBY:";
constexpr const char* OldOnlineFolder = "Corvane Marrowby Maps";
constexpr const char* NewOnlineFolder = "Corvane Quen-Link Maps";

QString& ChosenOnlineFolder() {
    static QString chosen = NewOnlineFolder;
    return chosen;
}

}  // namespace

QString OnlineFolderName() {
    return ChosenOnlineFolder();
}

void SetOnlineFolderName(const QStringList& topFolders) {
    // The match ignores case, but the constant's own spelling is what is kept.
    ChosenOnlineFolder() =
        topFolders.contains(OldOnlineFolder, Qt::CaseInsensitive) ? OldOnlineFolder : NewOnlineFolder;
}

QString ProductCode(int product) {
    return Identities[product >= 2 && product <= 4 ? product - 1 : 0].Code;
}

QString ProductName(int product) {
    return product >= 1 && product <= 4 ? QString(Identities[product - 1].Name) : QString();
}

QString ProductCodeOfName(const QString& name) {
    for (const TProductIdentity& identity : Identities) {
        if (name == identity.Name) return identity.Code;
    }
    return {};
}

QString ProductMapId(int product) {
    // The range is checked here because ProductCode would turn 0 into the id of product 1.
    return product >= 1 && product <= 4 ? MapIdPrefix + ProductCode(product) : QString();
}

int MarrowbyProductOfMapId(const QString& mapId) {
    for (int product = 1; product <= 4; ++product) {
        if (mapId == ProductMapId(product)) return product;
    }
    return 0;
}
