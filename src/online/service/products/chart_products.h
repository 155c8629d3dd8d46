#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "maplibrary/map_library.h"
#include "online/service/products/product_info.h"
#include "platform/settings.h"

// The online entries of the map library: the four online topographic maps, and the download and purchase entries
// made from the catalogues of the chart products that the exchange service recorded.

inline constexpr char DownloadEntryPrefix[] = "Marrowby-BZB:";
inline constexpr char PurchaseEntry[] = "Marrowby-$$$:";

/// Chooses the online folder's name after the library's top folders (`OnlineFolderName`).
void SetOnlineFolderNames(const TMapLibrary& library);
/// Makes sure that the four online topographic entries exist, in the online folder of the library. Gives whether one
/// needed a folder of its own, which the library window then shows the online folder for.
bool AddOnlineTopoEntries(TMapLibrary& library);
/// Adds or updates the product's entries from its catalogue text, or from the index that `indexText` holds or that
/// a map-library catalogue names. Throws for a catalogue text that is not XML.
void LoadProductCatalogue(TMapLibrary& library, const QString& productCode, const QString& catalogueText,
                          const QString& indexText = {});
/// Whether the library lists the edition's catalogue products for sale, beside the products of the user.
inline const TSetting<bool> IncludeAvailableProducts{"Quen-Link", "Include Available Products In Library", true};
/// Adds the entries of each catalogue of the edition's chart list; a catalogue that cannot be read adds nothing.
/// The list is emptied afterwards.
void AddOnlineProducts(TMapLibrary& library);
/// The recorded product whose folder this is, or empty.
QString FindProductOfFolder(const QString& folderPath);
/// The "Data" of a recorded product.
QString ReadProductCatalogueText(const QString& productCode);
/// Whether an index text is a chart catalogue, so that the product's entries may be replaced by it.
bool IsProductIndex(const QString& indexText);
/// Replaces the entries of the product's folder and its chart files by those of a fetched index. An index that is
/// not a catalogue throws, and nothing is deleted.
void ReplaceProductEntries(TMapLibrary& library, const QString& folderPath, const QString& productCode,
                           const QString& indexText);

/// Opens a downloaded chart-card chart into a record; set where that map kind is built. Without it none opens.
using TChartCardOpener = std::function<std::optional<TCvnMapInfo>(const QString& chartFile, const TMarrowbyKappInfoX&)>;
void SetChartCardOpener(TChartCardOpener opener);

/// The chart library shows one chart at a time, which has to close before a downloaded chart is taken in.
struct ECorvaneSelvarinAlreadyOpen : ECorvane {
    using ECorvane::ECorvane;
};
/// Tells whether the view shows a chart-card chart, and closes it; set where that map kind is shown. Without them no
/// chart counts as open.
void SetOpenChartCardHandlers(std::function<bool()> isOpen, std::function<void()> close);

/// Fetches a ZIP product into its cache folder. Every file written stays inside that folder. Gives the record of
/// the chart when it opens. Throws ECorvaneSelvarinAlreadyOpen, before anything is fetched, when a chart-card chart is
/// shown and the user keeps it open.
std::optional<TCvnMapInfo> DownloadZipProduct(const TMarrowbyKappInfoX& info);
/// The cache folder of a product; throws for a code that would leave it.
QString ProductCacheFolder(const QString& productCode);
/// Downloads the download entries among `maps`, replacing each by its chart where one results.
void DownloadCharts(TMapLibrary& library, const std::vector<TCvnMapInfo*>& maps, QWidget* parent);
bool IsDownloadEntry(const TCvnMapInfo& map);
