/*
 * Checks how chart products get into a map library and how their files are downloaded. Catalogue
 * text becomes entries in a product's folder, and a panel with a zip name becomes a download entry
 * whose file name carries its description as XML. The download tests serve archives and indexes
 * from a TExchangeService and look at the product's cache folder afterwards. Some state is shared
 * by the whole process, such as the online folder's name, the settings and the chart card
 * handlers, so tests that change the handlers or the product switch set them back.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "core/profile/app_profile.h"
#include "core/ui/progress_form.h"
#include "maplibrary/map_library.h"
#include "online/maps/online_products.h"
#include "online/service/https_requests.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/product_info.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/user_folders.h"
#include "support/dialog_script.h"
#include "support/online/exchange_service.h"
#include "support/scoped_locale.h"
#include "support/test_support.h"

using testing::HasSubstr;

namespace {

// A missing folder gives the same empty list as an empty one, so an expectation of no names does
// not tell the two apart.
QStringList NamesIn(const TMapLibrary& library, const QString& folder) {
    QStringList names;
    if (const TFolder* found = library.FindFolder(folder)) {
        for (const TCvnMapInfo* map : TMapLibrary::ItemsOf(*found)) names << map->Name;
    }
    return names;
}

// The panels are pasted in as markup, so a test can join several Panel() results or alter one
// before it is wrapped.
QString Catalogue(const QString& panels) {
    return "<RncProductCatalog code=\"FISH\" name=\"Fishing Charts\"><chart><title>Bay</title>"
           "<x_corvane_bzb_name>bay.bzb</x_corvane_bzb_name><cov>" +
           panels + "</cov></chart></RncProductCatalog>";
}

// There is no zip name here, which makes the panel something to purchase; tests that need a
// download insert x_corvane_zip_name before the closing tag.
QString Panel(const QString& number, const QString& description) {
    return "<panel><panel_no>" + number + "</panel_no><file_name>p.kap</file_name><description>" + description +
           "</description><scale>50000</scale><vertix><lat>57.5</lat><long>11.25</long></vertix></panel>";
}

TEST(ChartProductInfo, RoundTripsItsXmlWithFiveDecimalsWhateverTheLocale) {
    // German writes a decimal comma, so a number formatted by the locale would come out as
    // 57,12346 and fail the check below.
    const TScopedLocale comma(QLocale(QLocale::German));
    TMarrowbyKappInfoX info;
    info.ProductCode = "C1";
    info.PanelFileName = "charts/a.sv2";
    info.ArchiveFormat = "ZIP";
    info.AddVertex({57.123456789, -11.987654321});
    const QString xml = info.SaveToXml();
    EXPECT_THAT(xml.toStdString(), HasSubstr("lat=\"57.12346\""));
    TMarrowbyKappInfoX read;
    read.LoadFromXml(xml);
    EXPECT_EQ(read.ProductCode, "C1");
    EXPECT_EQ(read.PanelFileName, "charts/a.sv2");
    ASSERT_EQ(read.VertexCount(), 1);
    // The value comes back from the text and not from the original double: -11.987654321 was
    // written as -11.98765, and exactly that is read.
    EXPECT_DOUBLE_EQ(read.GetVertex(0).Longitude, -11.98765);
    EXPECT_THROW(read.GetVertex(1), ECorvane);

    TMarrowbyKappInfoX defaults;
    // Only the product code is given, so both formats must come from the defaults that LoadFromXml
    // fills in.
    defaults.LoadFromXml("<MarrowbyMapInfo><chart product_code=\"X\"/></MarrowbyMapInfo>");
    EXPECT_EQ(defaults.ProductFormat, "Corvane_BZB");
    EXPECT_EQ(defaults.ArchiveFormat, "BZB");
    EXPECT_THROW(defaults.LoadFromXml("<Other/>"), ECorvane);
}

TEST(ChartProducts, AddsTheFourTopographicEntriesOnceAndTellsWhenOneGotAFolderAgain) {
    TMapLibrary library;
    EXPECT_TRUE(AddOnlineTopoEntries(library));
    EXPECT_FALSE(AddOnlineTopoEntries(library));
    const QString root = "\\" + OnlineFolderName();
    // An entry that the user deleted comes back in its folder; a folder that the user deleted is made again.
    library.RemoveItem(library.FindMapByPath(root + "\\USA Topo Map\\USA Topo Map"));
    // The result speaks of folders only: the entry is put back here, yet the answer is false
    // because its folder was still there.
    EXPECT_FALSE(AddOnlineTopoEntries(library));
    // FindFolder returns a pointer that is dereferenced unchecked, so this line depends on the
    // first call having made the folder.
    library.RemoveFolder(*library.FindFolder(root + "\\Swedish Topo Maps"));
    EXPECT_TRUE(AddOnlineTopoEntries(library));
    EXPECT_EQ(NamesIn(library, root + "\\Swedish Topo Maps"), QStringList{"Swedish Topo Maps"});
    EXPECT_EQ(NamesIn(library, root + "\\USA Topo Map"), QStringList{"USA Topo Map"});
    EXPECT_EQ(NamesIn(library, root + "\\German Topo Map"), QStringList{"German Topo Map"});
    const TCvnMapInfo* canada = library.FindMapByPath(root + "\\Canada Topo Map\\Canada Topo Map");
    ASSERT_TRUE(canada);
    EXPECT_EQ(canada->FileName, "MARROWBY:CA");
    EXPECT_THAT(canada->InfoText.toStdString(), HasSubstr("Internet Link: MARROWBY:"));
}

TEST(ChartProducts, ALibraryWithTheOlderOnlineFolderKeepsUsingIt) {
    const QString older = R"(\Corvane Marrowby Maps)", newer = R"(\Corvane Quen-Link Maps)";
    TMapLibrary kept;
    // Asking for the path makes the folder, which is all that marks this library as one that uses
    // the older name.
    kept.FolderOfPath(older + R"(\USA Topo Map)");
    AddOnlineTopoEntries(kept);
    // OnlineFolderName() takes no library: it answers for the one that was handled last. That is
    // why the same call gives the newer name after the fresh library below.
    EXPECT_EQ(OnlineFolderName(), older.mid(1));
    EXPECT_TRUE(kept.FindMapByPath(older + R"(\USA Topo Map\USA Topo Map)"));
    EXPECT_TRUE(kept.FindMapByPath(older + R"(\German Topo Map\German Topo Map)"));
    EXPECT_FALSE(kept.FindFolder(newer));

    TMapLibrary fresh;
    AddOnlineTopoEntries(fresh);
    EXPECT_EQ(OnlineFolderName(), newer.mid(1));
    EXPECT_TRUE(fresh.FindMapByPath(newer + R"(\USA Topo Map\USA Topo Map)"));
}

TEST(ChartProducts, TheEditionsCataloguesAreListedUnlessTheUserSaysNo) {
    const QString folder = "\\" + OnlineFolderName() + "\\Fishing Charts";
    for (const bool included : {true, false}) {
        IncludeAvailableProducts.Set(included);
        // The first text is no catalogue and must be passed over without keeping the second from
        // being read.
        GetAppProfile().ChartList = {"not a catalogue", Catalogue(Panel("1", "North"))};
        TMapLibrary library;
        AddOnlineProducts(library);
        EXPECT_EQ(NamesIn(library, folder), included ? QStringList{"1 North"} : QStringList()) << included;
        // The list is emptied only when it was read; with the setting off it stays as it was.
        EXPECT_EQ(GetAppProfile().ChartList.isEmpty(), included) << "emptied once it was read";
        // After the round with the setting off the list is still full, and it belongs to the
        // application's profile, which outlives this test.
        GetAppProfile().ClearChartList();
    }
    IncludeAvailableProducts.Set(true);
}

TEST(ChartProducts, NamesPanelsByNumberUnlessAllAreUnnumbered) {
    TMapLibrary library;
    const QString folder = "\\" + OnlineFolderName() + "\\Fishing Charts";
    // 9999 marks a panel without a number. When all panels carry it the names leave it out, but a
    // single numbered panel brings it back for the others, as "9999 North" beside "12 Harbour"
    // shows.
    LoadProductCatalogue(library, "FISH", Catalogue(Panel("9999", "North") + Panel("9999", "South")));
    EXPECT_EQ(NamesIn(library, folder), (QStringList{"North", "South"}));
    const TCvnMapInfo* north = library.FindMapByPath(folder + "\\North");
    ASSERT_TRUE(north);
    // A panel without a zip name can't be downloaded, so its entry holds the purchase marker in
    // place of a file.
    EXPECT_EQ(north->FileName, PurchaseEntry);
    EXPECT_EQ(north->Scale, 50000);

    TMapLibrary mixed;
    LoadProductCatalogue(mixed, "FISH", Catalogue(Panel("9999", "North") + Panel("12", "Harbour")));
    EXPECT_EQ(NamesIn(mixed, folder), (QStringList{"9999 North", "12 Harbour"}));
}

class ProductDownloadTest : public testing::Test {
protected:
    TExchangeService service;
};

TEST_F(ProductDownloadTest, AnIndexTurnsPurchaseEntriesIntoDownloadsAndABadIndexDeletesNothing) {
    TMapLibrary library;
    const QString folder = "\\" + OnlineFolderName() + "\\Fishing Charts";
    LoadProductCatalogue(library, "FISH", Catalogue(Panel("1", "North")));
    QString zipPanel = Panel("1", "North");
    zipPanel.replace("</panel>", "<x_corvane_zip_name>bay.zip</x_corvane_zip_name></panel>");
    // The chart lies inside a Header element here and directly under the root in Catalogue(); both
    // shapes have to be read.
    const QString index = "<RncProductCatalog><Header><chart><title>Bay</title><cov>" + zipPanel +
                          "</cov></chart></Header></RncProductCatalog>";
    const QString maplib = "<marrowby><maplib code=\"FISH\" name=\"Fishing Charts\" basedir=\"" + service.BaseUrl() +
                           "charts\" index=\"" + service.BaseUrl() + "index.xml\"/></marrowby>";
    // FindProductOfFolder finds the code through this stored name. The whole folder name has to
    // match, so one more letter at its end gives an empty code.
    AppSettings(R"(Quen-Link\Products\FISH)").WriteString("Name", "Fishing Charts");
    AppSettings(R"(Quen-Link\Products\FISH)").WriteString("Data", maplib);
    EXPECT_EQ(FindProductOfFolder(folder), "FISH");
    EXPECT_EQ(FindProductOfFolder(folder + "x"), "");

    // The index is handed over as text. The purchase entry "1 North" that the catalogue made is to
    // become a download entry under the same name.
    LoadProductCatalogue(library, "FISH", maplib, index);
    const TCvnMapInfo* north = library.FindMapByPath(folder + "\\1 North");
    ASSERT_TRUE(north);
    EXPECT_TRUE(IsDownloadEntry(*north));

    // The text has to be checked before the old entries are removed, otherwise a bad reply would
    // leave the folder empty.
    EXPECT_THROW(ReplaceProductEntries(library, folder, "FISH", "<html>not an index</html>"), EBadData);
    EXPECT_EQ(NamesIn(library, folder), QStringList{"1 North"});
    ReplaceProductEntries(library, folder, "FISH", index);
    // One name and not two: the new entries take the place of the old ones and are not added to
    // them.
    EXPECT_EQ(NamesIn(library, folder), QStringList{"1 North"});
}

TEST_F(ProductDownloadTest, ADownloadWritesNothingOutsideTheProductsCacheFolder) {
    TZipWriter archive;
    // The good entry comes first on purpose: it is unpacked before the second one stops the
    // download, so the test can see that the throw does not undo it.
    archive.Add("a.kap", "chart");
    archive.Add("../../outside.txt", "escape");
    const QByteArray bytes = archive.ToBytes();
    service.Server.Route("/charts/", [bytes](const THttpRequest&) {
        return THttpReply{200, "application/zip", bytes};
    });

    TMarrowbyKappInfoX info;
    info.ProductCode = "FISH";
    info.ProductBaseUrl = service.BaseUrl() + "charts";
    info.BzbName = "pack.zip";
    // The backslash separates folders here: the archive's a.kap lands in chart/ below the cache
    // folder.
    info.PanelFileName = "chart\\a.kap";
    EXPECT_THROW(DownloadZipProduct(info), EBadData);
    const QString cache = ProductCacheFolder("FISH");
    EXPECT_EQ(ReadWholeFile(cache + "chart/a.kap"), "chart");
    EXPECT_FALSE(QFile::exists(HomePath("outside.txt")));
    // The fetched archive is removed even when unpacking it fails.
    EXPECT_FALSE(QFile::exists(cache + "pack.zip"));

    // Three ways to leave the folder: a step up, an absolute path and a drive letter, which must
    // be refused on every platform.
    for (const QString hostile : {"../x.kap", "/etc/x.kap", "C:\\x.kap"}) {
        info.PanelFileName = hostile;
        EXPECT_THROW(DownloadZipProduct(info), EBadData) << hostile.toStdString();
    }
    info.PanelFileName = "a.kap";
    // A bad product code fails with EFileError and not with EBadData as a bad panel name does,
    // because it spoils the cache folder itself.
    info.ProductCode = "../../escape";
    EXPECT_THROW(DownloadZipProduct(info), EFileError);
}

TEST_F(ProductDownloadTest, AFailedDownloadNamesItsCauseAndLeavesNoArchive) {
    // Starting and stopping a server yields an address with a real port on which nothing listens
    // any more, which gives the case of a refused connection.
    THttpsServer closed;
    ASSERT_TRUE(closed.Start());
    const QString closedBase = closed.BaseUrl() + "/charts";
    closed.Stop();
    struct TCase {
        int Status;
        bool Untrusted;
        QString Base;
        const char* Cause;
    };
    const QString base = service.BaseUrl() + "charts";
    for (const TCase& c :
         {TCase{404, false, base, "answered with the error 404"},
          TCase{500, false, base, "answered with the error 500"}, TCase{200, true, base, "certificate is not trusted"},
          TCase{200, false, closedBase, "could not be reached"}}) {
        // Set in each round, so that the untrusted certificate of the third case does not carry
        // over to the next.
        service.Server.SetUntrusted(c.Untrusted);
        // The case is captured by copy because the handler stays with the server after the loop's
        // list is gone.
        service.Server.Route("/charts/", [c](const THttpRequest&) {
            return THttpReply{c.Status, "text/html", "<html>Not here</html>"};
        });
        TMarrowbyKappInfoX info;
        info.ProductCode = "FISH";
        info.ProductBaseUrl = c.Base;
        info.BzbName = "pack.zip";
        info.PanelFileName = "a.kap";
        try {
            DownloadZipProduct(info);
            ADD_FAILURE() << "downloaded " << c.Cause;
        } catch (const EHttp& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.Cause));
        } catch (const ECorvane& error) {
            // An error of another kind counts as a failure too: callers are to get EHttp with the
            // cause in its text.
            ADD_FAILURE() << c.Cause << ": " << error.what();
        }
        EXPECT_FALSE(QFile::exists(ProductCacheFolder("FISH") + "pack.zip")) << c.Cause;

        QBuffer earlier;
        // The data has to be set before the buffer is opened, since QBuffer ignores setData while
        // it is open. Opening with ReadWrite keeps the old content, so an empty buffer afterwards
        // shows that the failed request cleared it.
        earlier.setData("earlier");
        earlier.open(QIODevice::ReadWrite);
        EXPECT_THROW(HttpGetToStream(c.Base + "/pack.zip", &earlier), EHttp) << c.Cause;
        EXPECT_TRUE(earlier.data().isEmpty()) << c.Cause;
        // The same rule for the cache: a failed fetch must not leave the caller with the text of
        // an earlier one.
        QString text = "earlier";
        EXPECT_THROW(GetHttpCache().Fetch(c.Base + "/index.xml", text), EHttp) << c.Cause;
        EXPECT_TRUE(text.isEmpty()) << c.Cause;
    }
}

TEST_F(ProductDownloadTest, AnIndexFetchedLessThanADayAgoIsNotFetchedAgain) {
    QString zipPanel = Panel("1", "North");
    zipPanel.replace("</panel>", "<x_corvane_zip_name>bay.zip</x_corvane_zip_name></panel>");
    const QByteArray index =
        ("<RncProductCatalog><chart><title>Bay</title><cov>" + zipPanel + "</cov></chart></RncProductCatalog>")
            .toUtf8();
    service.Server.Route("/index.xml", [index](const THttpRequest&) { return THttpReply{200, "text/xml", index}; });
    const QString maplib = "<marrowby><maplib code=\"FISH\" name=\"Fishing Charts\" basedir=\"" + service.BaseUrl() +
                           "charts\" index=\"" + service.BaseUrl() + "index.xml\"/></marrowby>";
    TMapLibrary library;
    // No index text is given this time, so it is fetched from the address in maplib; the second
    // call has to find it in the cache.
    LoadProductCatalogue(library, "FISH", maplib);
    LoadProductCatalogue(library, "FISH", maplib);
    // Only the index counts as a request, for loading a catalogue does not fetch the charts it
    // lists.
    EXPECT_EQ(service.Server.RequestCount(), 1);
    EXPECT_EQ(NamesIn(library, "\\" + OnlineFolderName() + "\\Fishing Charts"), QStringList{"1 North"});
}

TEST_F(ProductDownloadTest, ADownloadedChartTakesItsEntrysPlace) {
    TZipWriter archive;
    archive.Add("A.SV2", "chart");
    const QByteArray bytes = archive.ToBytes();
    service.Server.Route("/charts/", [bytes](const THttpRequest&) {
        return THttpReply{200, "application/zip", bytes};
    });
    // Stands in for the real opener, which would need a true chart file: it accepts whatever was
    // downloaded and names the chart after the panel.
    SetChartCardOpener([](const QString& file, const TMarrowbyKappInfoX& info) {
        TCvnMapInfo chart;
        chart.FileName = file;
        chart.Name = info.PanelDescription;
        return std::optional<TCvnMapInfo>(chart);
    });
    TMarrowbyKappInfoX info;
    info.ProductCode = "FISH";
    info.ProductBaseUrl = service.BaseUrl() + "charts";
    info.BzbName = "a.zip";
    info.ArchiveFormat = "ZIP";
    info.PanelFileName = "A.SV2";
    info.PanelDescription = "Bay";
    TMapLibrary library;
    TCvnMapInfo entry;
    entry.Name = "Bay";
    // The entry carries everything the download needs in its file name: the prefix that
    // IsDownloadEntry looks for, then the description as XML.
    entry.FileName = DownloadEntryPrefix + info.SaveToXml();
    TCvnMapInfo* added = library.AddMapToFolder("\\Charts", entry);
    ASSERT_TRUE(added);

    // The chart library shows one chart at a time: a shown chart closes first, and only with the user's leave.
    bool shown = true;
    int closed = 0;
    const auto isShown = [&] { return shown; };
    TDialogScript user;
    // With a test for a shown chart but no way to close it, the download has to refuse without
    // asking the user.
    SetOpenChartCardHandlers(isShown, {});
    EXPECT_THROW(DownloadCharts(library, {added}, nullptr), ECorvaneSelvarinAlreadyOpen) << "nothing to close it";
    SetOpenChartCardHandlers(isShown, [&] {
        shown = false;
        ++closed;
    });
    user.Message("to close in order to import new charts", QMessageBox::Cancel);
    EXPECT_THROW(DownloadCharts(library, {added}, nullptr), ECorvaneSelvarinAlreadyOpen);
    // The question comes before any download, so a Cancel leaves the server unasked, the entry as
    // it was and the shown chart open.
    EXPECT_EQ(service.Server.RequestCount(), 0);
    EXPECT_TRUE(IsDownloadEntry(*added));
    EXPECT_EQ(closed, 0);

    user.Message("Ok to close current chart?", QMessageBox::Ok);
    // The user sees the hourglass beside the progress window while the chart downloads, and the arrow afterwards.
    bool busy = false;
    // DownloadCharts blocks this function, so a timer has to look on from inside the event loop
    // that runs during the download.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&busy] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        const auto shown = QApplication::topLevelWidgets();
        busy = busy || (cursor && cursor->shape() == Qt::WaitCursor && std::ranges::any_of(shown, [](QWidget* window) {
                            return qobject_cast<TProgressForm*>(window) && window->isVisible();
                        }));
    });
    look.start(10);
    // A reply held back for 200 ms gives the 10 ms timer many chances to see the cursor and the
    // window together.
    service.Server.SetDelay(200);
    DownloadCharts(library, {added}, nullptr);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(closed, 1);
    // Both handlers refer to local variables of this test and must be gone before it returns.
    SetOpenChartCardHandlers({}, {});
    SetChartCardOpener({});
    // The same pointer is read as before the download: the entry is filled anew in its place in
    // the library.
    EXPECT_EQ(added->FileName, ProductCacheFolder("FISH") + "A.SV2");
    EXPECT_FALSE(IsDownloadEntry(*added));
}

}  // namespace
