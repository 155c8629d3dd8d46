/*
 * Turns product catalogues in XML into library entries that stand for charts to download or buy,
 * and later puts the chart itself in an entry's place. LoadProductCatalogue reads charts and
 * panels, from the catalogue or from an index that it names, and adds entries for the panels. What
 * a download needs travels as XML in the entry's file name, where DownloadCharts takes it out
 * again for DownloadZipProduct. The settings keep the time of each index read, so that a recent
 * one is not fetched again. The handlers for the open chart and the chart opener are shared
 * statics, set through the two setters.
 */
#include "online/service/products/chart_products.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include "core/profile/app_profile.h"
#include "core/profile/version.h"
#include "core/text/encodings.h"
#include "core/time/iso8601.h"
#include "core/tools/text_fields.h"
#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "exchange/xml.h"
#include "online/maps/online_products.h"
#include "online/service/https_requests.h"
#include "platform/archive.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/user_folders.h"

namespace {

struct TTopoEntry {
    const char* Name;
    const char* FileName;
    TLatLong Centre;
    // May hold two lines parted by "\r\n"; TopoRecord puts no more than two into the info text.
    const char* Notice;
    const char* Projection;
    const char* Datum;
};

const TTopoEntry TopoEntries[] = {
    {"Canada Topo Map",
     "MARROWBY:CA",
     {53.0, -97.67677},
     "Contains information licensed under the Open Government Licence - Canada.\r\nNatural Resources Canada",
     "Universal Transverse Mercator (UTM)",
     "North American 83 (NAD83)"},
    {"USA Topo Map",
     "MARROWBY:US",
     {37.27639, -97.586117},
     "U.S. Geological Survey",
     "Universal Transverse Mercator (UTM)",
     "North American 83 (NAD83)"},
    {"Swedish Topo Maps", "MARROWBY:SV", {59.331388, 18.038333}, "Lantmäteriet", "Sweden SWREF 99 TM", "GRS 1980"},
    {"German Topo Map",
     "MARROWBY:DE",
     {52.481282, 13.518242},
     "Bundesamt für Kartographie und Geodäsie\r\nand the surveying authorities of the states",
     "Gauß Krüger",
     "Potsdam (Germany)"},
};

constexpr double OneDay = 1;

TChartCardOpener& ChartCardOpener() {
    static TChartCardOpener opener;
    return opener;
}

// Both are set together by SetOpenChartCardHandlers; while IsOpen is empty, no chart counts as
// open.
struct TOpenChartCardHandlers {
    std::function<bool()> IsOpen;
    std::function<void()> Close;
};

TOpenChartCardHandlers& OpenChartCard() {
    static TOpenChartCardHandlers handlers;
    return handlers;
}

bool IsChartCardFile(const QString& path) {
    return HasExtension(path, ".sv2") || HasExtension(path, ".sv3");
}

/// Closes the shown chart-card chart when the user agrees; throws when there is one and it stays open.
void CloseShownChartCard() {
    const TOpenChartCardHandlers& handlers = OpenChartCard();
    if (!handlers.IsOpen || !handlers.IsOpen()) return;
    // Without a Close handler the user is not asked and the call throws, since the chart cannot be
    // closed from here.
    const bool agreed =
        handlers.Close &&
        ShowMessageBox(Translate("SEL05110",
                                 "The currently open Selvarin chart needs\nto close in order to "
                                 "import new charts.\n\nOk to close current chart?"),
                       MessageKind::Confirmation, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    if (!agreed) throw ECorvaneSelvarinAlreadyOpen(Translate("SEL03080", "A Selvarin chart is already open"));
    handlers.Close();
}

Settings ProductsKey() {
    return AppSettings(R"(Quen-Link\Products)");
}

// Holds one value for each index, named by its address, with the time it was read. The value
// without a name holds the program version that the times belong to.
Settings FetchTimesKey() {
    return AppSettings(R"(Quen-Link\Last Update)");
}

QString Padded(const QString& label) {
    return label.leftJustified(15);
}

TCvnMapInfo TopoRecord(const TTopoEntry& entry) {
    TCvnMapInfo map;
    map.Name = entry.Name;
    map.FileName = entry.FileName;
    map.IsVectorMap = true;
    map.RightsNotice = QString::fromUtf8(entry.Notice);
    map.SavedView = TSavedView{.Centre = entry.Centre};
    map.Bounds = TMapBounds{};
    // Splitting gives at least one part, even for an empty text, so front() below has something to
    // return.
    const QStringList notice = map.RightsNotice.split("\r\n");
    QStringList lines{Padded("Name:") + entry.Name,
                      Padded("Internet Link:") + "MARROWBY:", Padded("Copyright:") + notice.front()};
    if (notice.size() > 1) lines << QString(15, ' ') + notice[1];
    lines << Padded("Projection:") + QString::fromUtf8(entry.Projection)
          << Padded("Datum:") + QString::fromUtf8(entry.Datum);
    map.InfoText = lines.join("\r\n");
    return map;
}

/// Calls `read` on the root of a text; false when it is not XML.
bool ReadXmlText(const QString& text, const std::function<void(TXmlReader&)>& read) {
    // An EBadData that `read` throws itself ends here as well and gives false; other exceptions
    // pass through to the caller.
    try {
        ReadXmlBytes(text.toUtf8(), read);
        return true;
    } catch (const EBadData&) {
        return false;
    }
}

/// What a catalogue says of one product, for each of its panels.
struct TProductContext {
    QString Code;
    QString Name;
    // The product code that the caller of LoadProductCatalogue gave, which may be empty; Code
    // above is the one that the catalogue states.
    QString Sku;
    // Empty for a product whose charts stand in the catalogue itself; its panels then become
    // purchase entries instead of download entries.
    QString BaseUrl;
    QString IndexUrl;
    // Worked out by AddProductCharts over all charts of the product, not read from the XML.
    bool Unnumbered = false;
};

struct TPanel {
    QString Number;
    QString FileName;
    QString Description;
    QString Scale;
    // Used only when the chart as a whole names no BZB archive.
    QString ZipName;
    std::vector<TLatLong> Vertices;
};

struct TChart {
    QString Title;
    QString BzbName;
    std::vector<TPanel> Panels;
};

TPanel ReadPanel(TXmlReader& xml) {
    TPanel panel;
    while (xml.NextChild()) {
        if (xml.Is(u"panel_no")) {
            panel.Number = xml.Text();
        } else if (xml.Is(u"file_name")) {
            panel.FileName = xml.Text();
        } else if (xml.Is(u"description")) {
            panel.Description = xml.Text();
        } else if (xml.Is(u"scale")) {
            panel.Scale = xml.Text();
        } else if (xml.Is(u"x_corvane_zip_name")) {
            panel.ZipName = xml.Text();
        } else if (xml.Is(u"vertix")) {
            // Optional values tell a missing coordinate from 0, which is a valid latitude and
            // longitude.
            std::optional<double> latitude;
            std::optional<double> longitude;
            while (xml.NextChild()) {
                const bool isLatitude = xml.Is(u"lat");
                const bool isLongitude = xml.Is(u"long");
                bool ok = false;
                // The text is read for an unknown child too, in place of a Skip.
                const double value = xml.Text().toDouble(&ok);
                if (isLatitude && ok) latitude = value;
                if (isLongitude && ok) longitude = value;
            }
            // A corner needs both numbers: a latitude of "48.5" with a longitude of "x" adds
            // nothing, and the panel keeps its other corners.
            if (latitude && longitude) panel.Vertices.push_back({*latitude, *longitude});
        } else {
            xml.Skip();
        }
    }
    return panel;
}

TChart ReadChart(TXmlReader& xml) {
    TChart chart;
    while (xml.NextChild()) {
        // The element is accepted in both spellings; if several are present, the last one stands.
        if (xml.Is(u"title") || xml.Is(u"Title")) {
            chart.Title = xml.Text();
        } else if (xml.Is(u"x_corvane_bzb_name")) {
            chart.BzbName = xml.Text();
        } else if (xml.Is(u"cov")) {
            // The panels of several "cov" elements gather in the one list of the chart.
            xml.ForEach(u"panel", [&] { chart.Panels.push_back(ReadPanel(xml)); });
        } else {
            xml.Skip();
        }
    }
    return chart;
}

/// The charts of a catalogue, directly under the root or, when `withHeaders`, also inside "Header".
std::vector<TChart> ReadCharts(TXmlReader& xml, bool withHeaders) {
    std::vector<TChart> charts;
    while (xml.NextChild()) {
        if (xml.Is(u"chart")) {
            charts.push_back(ReadChart(xml));
        } else if (withHeaders && xml.Is(u"Header")) {
            // An index may group its charts under "Header"; they join the same flat list, in the
            // order of the text.
            xml.ForEach(u"chart", [&] { charts.push_back(ReadChart(xml)); });
        } else {
            xml.Skip();
        }
    }
    return charts;
}

// True when each panel's number is empty or "9999", and so also for a product without panels.
// Numbers "9999" and "" give true; "9999" and "3" give false, and then "9999" is shown like the
// other numbers.
bool AllPanelsUnnumbered(const std::vector<TChart>& charts) {
    for (const TChart& chart : charts) {
        for (const TPanel& panel : chart.Panels) {
            if (!panel.Number.isEmpty() && panel.Number != "9999") return false;
        }
    }
    return true;
}

bool IsChartCardFormat(const QString& format) {
    return format == "Selvarin_SV2" || format == "Selvarin_SV3";
}

// Gathers what a later download needs from the product, its chart and the panel, because the
// download works from the library entry alone and does not read the catalogue again.
TMarrowbyKappInfoX PanelInfo(const TProductContext& product, const TChart& chart, const TPanel& panel) {
    TMarrowbyKappInfoX info;
    info.ProductCode = product.Code;
    info.ProductName = product.Name;
    info.ProductSku = product.Sku;
    info.ProductBaseUrl = product.BaseUrl;
    info.ProductIndexUrl = product.IndexUrl;
    info.ChartTitle = chart.Title;
    info.BzbName = chart.BzbName;
    info.ArchiveFormat = chart.BzbName.isEmpty() ? QString() : "BZB";
    if (chart.Title.isEmpty()) return info;
    // The chart's BZB archive goes before a panel's own ZIP. With a BzbName the format stays
    // "BZB", which DownloadCharts passes over; with only a ZipName, that name moves into BzbName
    // and the format becomes "ZIP".
    if (chart.BzbName.isEmpty() && !panel.ZipName.isEmpty()) {
        info.ArchiveFormat = "ZIP";
        info.BzbName = panel.ZipName;
    }
    if (info.BzbName.isEmpty()) return info;
    info.PanelNo = panel.Number;
    info.PanelFileName = panel.FileName;
    info.PanelDescription = panel.Description;
    info.PanelScale = panel.Scale;
    for (const TLatLong& vertex : panel.Vertices) info.AddVertex(vertex);
    // The format comes from the extension of the panel's file and decides in AddProductPanelEntry
    // how the entry is named.
    if (HasExtension(panel.FileName, ".SV2")) info.ProductFormat = "Selvarin_SV2";
    if (HasExtension(panel.FileName, ".SV3")) info.ProductFormat = "Selvarin_SV3";
    return info;
}

void SetDownloadEntry(TCvnMapInfo& map, const TMarrowbyKappInfoX& info, const QString& name, bool hasBaseUrl) {
    map.Name = name;
    // With a base address the whole description goes into the file name behind the prefix, from
    // which DownloadCharts loads it back. Without one there is nothing to download from, and the
    // entry only marks a chart for purchase.
    map.FileName = hasBaseUrl ? DownloadEntryPrefix + info.SaveToXml() : QString(PurchaseEntry);
    map.IsVectorMap = true;
    map.Bounds = TMapBounds{};
    bool isNumber = false;
    // Only a plain number counts: "25000" gives 25000, while "1:25000" or an empty text gives 0.
    const int scale = info.PanelScale.toInt(&isNumber);
    map.Scale = isNumber ? scale : 0;
}

// Adds a panel to its product's folder, or renews the entry of the same name there. The name is
// the only key, so loading a catalogue again does not double its entries.
void AddProductPanelEntry(TMapLibrary& library, const TProductContext& product, const TMarrowbyKappInfoX& info) {
    TFolder& folder = library.FolderOfPath("\\" + OnlineFolderName() + "\\" + info.ProductName);
    QString name;
    if (IsChartCardFormat(info.ProductFormat)) {
        name = BaseNameOf(info.PanelFileName) + " - " + info.PanelDescription;
    } else {
        name = info.PanelDescription;
        // Panel "12" described as "Harbour" is named "12 Harbour". A number of "9999" is left off
        // when the product is unnumbered, so that panel is just "Harbour".
        if (!info.PanelNo.isEmpty() && (!product.Unnumbered || info.PanelNo != "9999")) {
            name = info.PanelNo + " " + name;
        }
    }
    const bool hasBaseUrl = !info.ProductBaseUrl.isEmpty();
    TCvnMapInfo* existing = library.FindItem(folder, name);
    if (!existing) {
        auto map = std::make_shared<TCvnMapInfo>();
        SetDownloadEntry(*map, info, name, hasBaseUrl);
        library.Add(folder, std::move(map));
        return;
    }
    const bool isEntry = existing->FileName.size() > 12 && (existing->FileName.startsWith(DownloadEntryPrefix) ||
                                                            existing->FileName.startsWith(PurchaseEntry));
    // Only a record that is still a download or purchase entry is written over; one whose file
    // name says something else keeps its data. A purchase entry can thus become a download entry,
    // but a catalogue without a base address does not turn it back.
    if (hasBaseUrl && isEntry) {
        SetDownloadEntry(*existing, info, name, true);
        library.NotifyItemChanged(existing);
    }
}

// The product is taken by value because the flag set here belongs to this set of charts and must
// not reach the caller's copy.
void AddProductCharts(TMapLibrary& library, TProductContext product, const std::vector<TChart>& charts) {
    // Has to be known before the first entry is named, as one numbered panel anywhere changes the
    // names of those with "9999".
    product.Unnumbered = AllPanelsUnnumbered(charts);
    for (const TChart& chart : charts) {
        for (const TPanel& panel : chart.Panels)
            AddProductPanelEntry(library, product, PanelInfo(product, chart, panel));
    }
}

// Forgets all fetch times when another program version wrote them, so that each index is read anew
// after a change of version.
void ResetProductIndexTimes() {
    const Settings times = FetchTimesKey();
    if (!times.Exists() || times.ReadString({}) == GetProgramVersion()) return;
    for (const QString& name : times.ValueNames()) times.DeleteValue(name);
    // Written after the loop, which could otherwise delete it along with the times.
    times.WriteString({}, GetProgramVersion());
}

bool IsProductIndexFresh(const QString& address) {
    const auto fetched = TryParseIso8601(FetchTimesKey().ReadString(address));
    // The offset is taken off to get UTC, as NowUtc counts: 12:00 at two hours ahead is 10:00. A
    // missing or unreadable time gives no value, and the index counts as not fresh.
    return fetched && NowUtc() - (fetched->Time - fetched->Offset) < OneDay;
}

void MarkProductIndexFetched(const QString& address) {
    const Settings times = FetchTimesKey();
    // Without the version beside them, the next load would take the times for another version's and forget them.
    if (times.ReadString({}).isEmpty()) times.WriteString({}, GetProgramVersion());
    times.WriteString(address, FormatIso8601(0, NowUtc()));
}

// Adds the charts of one product's index, from the given text or else from its address. Errors of
// the fetch go up to LoadProductCatalogue, which goes on with the next product.
void ReadMapLibraryIndex(TMapLibrary& library, const TProductContext& product, const QString& indexText) {
    QString index = indexText;
    if (index.isEmpty()) {
        // The age matters only when no text was given: an index handed in by the caller is read
        // however recent the last one is.
        if (IsProductIndexFresh(product.IndexUrl)) return;
        GetHttpCache().Fetch(product.IndexUrl, index, 1.0 / 48);
    }
    std::vector<TChart> charts;
    bool isCatalogue = false;
    ReadXmlText(index, [&](TXmlReader& xml) {
        isCatalogue = xml.Is(u"RncProductCatalog");
        if (isCatalogue) charts = ReadCharts(xml, true);
    });
    // A text with another root, such as an error page, leaves before the time is noted, so the
    // next load fetches again instead of waiting a day.
    if (!isCatalogue) return;
    AddProductCharts(library, product, charts);
    MarkProductIndexFetched(product.IndexUrl);
}

}  // namespace

// The name of the online folder depends on the top folders present, so AddOnlineTopoEntries calls
// this before it builds a path with OnlineFolderName().
void SetOnlineFolderNames(const TMapLibrary& library) {
    QStringList names;
    for (const auto& folder : library.TopFolders()) names << folder->Name();
    SetOnlineFolderName(names);
}

// Adds the topographic maps that the library lacks, each in a folder of its own name under the
// online folder. Gives whether one of those folders was new; the online folder itself does not
// count.
bool AddOnlineTopoEntries(TMapLibrary& library) {
    SetOnlineFolderNames(library);
    const TTreeUpdate update(library);
    TFolder& online = library.FolderOfPath("\\" + OnlineFolderName());
    bool madeFolder = false;
    for (const TTopoEntry& entry : TopoEntries) {
        // A map lying directly in the online folder counts as present, known by its file name, and
        // gets no folder of its own.
        const bool inFolder = std::ranges::any_of(
            TMapLibrary::ItemsOf(online), [&](const TCvnMapInfo* map) { return map->FileName == entry.FileName; });
        if (inFolder) continue;
        const QString path = online.Path() + "\\" + entry.Name;
        // Asked before FolderOfPath, which gives a folder in either case and would hide that it
        // was missing.
        madeFolder = madeFolder || !library.FindFolder(path);
        TFolder& folder = library.FolderOfPath(path);
        // Inside the map's own folder the name decides, in any case of letters, whatever the
        // record's file name is.
        const bool present = std::ranges::any_of(TMapLibrary::ItemsOf(folder), [&](const TCvnMapInfo* map) {
            return map->Name.compare(entry.Name, Qt::CaseInsensitive) == 0;
        });
        if (!present) library.Add(folder, std::make_shared<TCvnMapInfo>(TopoRecord(entry)));
    }
    return madeFolder;
}

void AddOnlineProducts(TMapLibrary& library) {
    if (!IncludeAvailableProducts.Get()) return;
    TAppProfile& profile = GetAppProfile();
    profile.ReloadChartList();
    // Empties the list on each way out of the function, also when an exception leaves it.
    const auto emptied = qScopeGuard([&profile] { profile.ClearChartList(); });
    for (const QString& catalogue : profile.ChartList) {
        try {
            LoadProductCatalogue(library, {}, catalogue);
        } catch (const ECorvane&) {
            // One catalogue that cannot be read leaves the others.
        }
    }
}

// Adds the charts of a catalogue of either kind: one that holds its charts under
// "RncProductCatalog", or one under "marrowby" that names map libraries with an index each.
// Another root adds nothing and does not throw.
void LoadProductCatalogue(TMapLibrary& library, const QString& productCode, const QString& catalogueText,
                          const QString& indexText) {
    ResetProductIndexTimes();
    const TTreeUpdate update(library);
    // Both lists are only collected during the parse. The library is changed after the whole text
    // proved readable, so a broken catalogue adds no part of its charts.
    std::vector<std::pair<TProductContext, std::vector<TChart>>> direct;
    std::vector<TProductContext> libraries;
    const bool parsed = ReadXmlText(catalogueText, [&](TXmlReader& xml) {
        if (xml.Is(u"RncProductCatalog")) {
            const QString code = xml.Attribute(u"code");
            const QString name = xml.Attribute(u"name");
            std::vector<TChart> charts = ReadCharts(xml, false);
            if (!code.isEmpty() && !name.isEmpty()) {
                direct.push_back({{.Code = code, .Name = name, .Sku = productCode}, std::move(charts)});
            }
        } else if (xml.Is(u"marrowby")) {
            xml.ForEach(u"maplib", [&] {
                TProductContext product{.Code = xml.Attribute(u"code"),
                                        .Name = xml.Attribute(u"name"),
                                        .Sku = productCode,
                                        .BaseUrl = xml.Attribute(u"basedir"),
                                        .IndexUrl = xml.Attribute(u"index")};
                // All four attributes are needed: code and name for the entries, the base address
                // for the downloads and the index address for the list of charts. A "maplib"
                // without one of them is passed over.
                if (!product.Code.isEmpty() && !product.Name.isEmpty() && !product.BaseUrl.isEmpty() &&
                    !product.IndexUrl.isEmpty()) {
                    libraries.push_back(product);
                }
                xml.Skip();
            });
        }
    });
    if (!parsed)
        throw EBadData(
            Translate("MARROWBY_03000", "The catalogue of the product %1 is not readable.").arg(productCode));
    for (const auto& [product, charts] : direct) AddProductCharts(library, product, charts);
    for (const TProductContext& product : libraries) {
        try {
            ReadMapLibraryIndex(library, product, indexText);
        } catch (const ECorvane&) {
            // One product's index that fails leaves the others.
        }
    }
}

QString ReadProductCatalogueText(const QString& productCode) {
    return ProductsKey().Sub(productCode).ReadString("Data");
}

// Gives the code of the stored product whose folder this is, or nothing. The path must match as a
// whole, in any case of letters, so a folder below the product's own does not count.
QString FindProductOfFolder(const QString& folderPath) {
    const Settings products = ProductsKey();
    for (const QString& code : products.SubKeyNames()) {
        const Settings product = products.Sub(code);
        // A product stored without a name goes by its code, here and so in the folder path
        // compared below.
        const QString name = product.ReadString("Name", code);
        if (("\\" + OnlineFolderName() + "\\" + name).compare(folderPath, Qt::CaseInsensitive) != 0) continue;
        bool hasMapLibrary = false;
        ReadXmlText(product.ReadString("Data"), [&](TXmlReader& xml) {
            xml.ForFirst(u"maplib", [&] {
                hasMapLibrary = true;
                xml.Skip();
            });
        });
        // Only a product with a "maplib" takes its charts from an index; for others the search
        // goes on, as LoadProductCatalogue would have no use for an index text.
        if (hasMapLibrary) return code;
    }
    return {};
}

bool IsProductIndex(const QString& indexText) {
    bool isCatalogue = false;
    ReadXmlText(indexText, [&](TXmlReader& xml) { isCatalogue = xml.Is(u"RncProductCatalog"); });
    return isCatalogue;
}

// Puts a product's entries in place anew from an index that the caller already holds: the old
// entries and chart files go first, then the stored catalogue is loaded together with that index.
void ReplaceProductEntries(TMapLibrary& library, const QString& folderPath, const QString& productCode,
                           const QString& indexText) {
    // Checked before anything is deleted, so that a bad index leaves the charts as they were.
    if (!IsProductIndex(indexText)) {
        throw EBadData(Translate("MARROWBY_03010",
                                 "The index of the product %1 is not a chart catalogue; nothing was "
                                 "changed.")
                           .arg(productCode));
    }
    const QString catalogue = ReadProductCatalogueText(productCode);
    const TTreeUpdate update(library);
    // A missing folder is no error; there is just nothing to remove, and loading makes it again.
    if (TFolder* folder = library.FindFolder(folderPath)) {
        for (TCvnMapInfo* map : TMapLibrary::ItemsOf(*folder)) library.RemoveItem(map);
    }
    // JoinInside gives no path for a code that would lead out of the folder, and then no file is
    // deleted.
    if (const auto charts = JoinInside(GetAppDataFolder() + "Corvane/Marrowby", productCode)) {
        for (const QString& file : FindFiles(*charts, "*.*")) QFile::remove(file);
    }
    // Passing the index text also keeps the fetch time from stopping the load; without it a
    // recently read index would be skipped and the emptied folder would stay empty.
    LoadProductCatalogue(library, productCode, catalogue, indexText);
}

void SetOpenChartCardHandlers(std::function<bool()> isOpen, std::function<void()> close) {
    OpenChartCard() = {std::move(isOpen), std::move(close)};
}

// Until an opener is set, DownloadZipProduct still extracts a chart but gives no record for it.
void SetChartCardOpener(TChartCardOpener opener) {
    ChartCardOpener() = std::move(opener);
}

// Gives the product's folder under the first base where it can be made, with a trailing slash. It
// creates the folder as it goes, and throws when neither base will do.
QString ProductCacheFolder(const QString& productCode) {
    for (const QString& base :
         {GetMyDocumentsFolder() + "Corvane/Maps/Cache/Quen-Link", GetMyDocumentsFolder() + "Corvane/Quen-Link"}) {
        const auto folder = JoinInside(base, productCode);
        // The code is the same for both bases, so one that leads outside the first would do so
        // with the second.
        if (!folder) break;
        if (QDir().mkpath(*folder)) return WithTrailingSlash(*folder);
    }
    throw EFileError(Translate("MARROWBY_03020", "No cache folder can be made for the product %1.").arg(productCode));
}

// Fetches the archive into the product's cache folder, extracts it and has the chart opened. Gives
// the record for the library, or nothing when the file is no chart card or no opener is set; the
// extracted files stay either way.
std::optional<TCvnMapInfo> DownloadZipProduct(const TMarrowbyKappInfoX& info) {
    const QString address = JoinWithSeparator(info.ProductBaseUrl, info.BzbName, '/');
    const QString cache = ProductCacheFolder(info.ProductCode);
    const auto archive = JoinInside(cache, ExtractUrlFileName(address));
    // The catalogue may part folders with backslashes: "A\B.SV3" becomes "A/B.SV3" below the cache
    // folder.
    const auto chart = JoinInside(cache, QString(info.PanelFileName).replace('\\', '/'));
    // Both names come from the catalogue, so they are checked before a chart is closed or a file
    // is written.
    if (!archive || !chart) {
        throw EBadData(
            Translate("MARROWBY_03030", "The product %1 names a file outside its folder.").arg(info.ProductCode));
    }
    // Comes before the download, which may replace the file of the shown chart. If the user keeps
    // that chart open, this throws and nothing is fetched.
    if (IsChartCardFile(*chart)) CloseShownChartCard();
    // The archive is extracted beside the panel's file, not always at the top of the cache: for
    // "A/B.SV3" that is the folder "A".
    const QString chartFolder = FolderOf(*chart);
    QDir().mkpath(chartFolder);
    {
        // The block closes the file before the archive is opened for reading; bytes still in the
        // buffer would be missing from it.
        QFile file(*archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EFileError(*archive + ": " + file.errorString());
        try {
            HttpGetToStream(address, &file);
        } catch (...) {
            // The user learns why the download failed, not that an empty archive cannot be read.
            file.remove();
            throw;
        }
    }
    QStringList refused;
    try {
        // The reader is a temporary that ends with this statement, so it no longer holds the
        // archive when that is removed below.
        refused = TZipReader::Open(*archive).ExtractAll(chartFolder);
    } catch (...) {
        QFile::remove(*archive);
        throw;
    }
    // The archive goes before the refused names are reported, so that the exception does not leave
    // it in the cache.
    QFile::remove(*archive);
    if (!refused.isEmpty()) {
        throw EBadData(Translate("MARROWBY_03040",
                                 "The archive of %1 holds names outside its folder, which were not "
                                 "extracted: %2")
                           .arg(info.BzbName, refused.join(", ")));
    }
    if (!IsChartCardFile(*chart)) return std::nullopt;
    if (!ChartCardOpener()) return std::nullopt;
    return ChartCardOpener()(*chart, info);
}

bool IsDownloadEntry(const TCvnMapInfo& map) {
    return map.FileName.startsWith(DownloadEntryPrefix);
}

// Downloads the charts of the chosen entries one after the other and puts each chart's record in
// place of its entry. An exception from a download ends the run; entries finished before it keep
// their charts.
void DownloadCharts(TMapLibrary& library, const std::vector<TCvnMapInfo*>& maps, QWidget* parent) {
    // Every window takes input while a chart downloads, and the user may delete entries meanwhile: each is held, and
    // one that has left the library is passed over.
    std::vector<std::shared_ptr<TCvnMapInfo>> entries;
    for (TCvnMapInfo* map : maps) {
        // Records that have no folder in this library, or are no download entries, are dropped, so
        // a mixed selection may be passed.
        if (library.FolderOf(map) && IsDownloadEntry(*map)) entries.push_back(library.Share(map));
    }
    if (entries.empty()) return;
    const auto here = [&library](const auto& entry) { return library.FolderOf(entry.get()) != nullptr; };
    const THourglass busy;
    TProgressForm progress(parent);
    progress.SetHeading(Translate("MARROWBY_03050", "Downloading Charts, please wait..."));
    progress.SetMin(0);
    progress.SetMax(static_cast<int>(entries.size()));
    progress.show();
    int done = 0;
    for (const std::shared_ptr<TCvnMapInfo>& entry : entries) {
        if (!here(entry)) continue;
        progress.SetMessage(entry->Name);
        TMarrowbyKappInfoX info;
        // What follows the prefix is the XML that SetDownloadEntry stored there.
        info.LoadFromXml(entry->FileName.mid(QString(DownloadEntryPrefix).size()));
        if (info.ArchiveFormat != "ZIP") continue;
        const std::optional<TCvnMapInfo> chart = DownloadZipProduct(info);
        progress.SetPosition(++done);
        // Looked up again because the entry may have been deleted during the download. Its files
        // then stay in the cache, but the library is not touched.
        if (!chart || !here(entry)) continue;
        // The same object is filled with the chart's data, so pointers to the entry stay valid;
        // its file name is then the chart's and no longer the download description.
        entry->Assign(*chart);
        library.NotifyItemChanged(entry.get());
    }
}
