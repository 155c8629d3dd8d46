/*
 * Cuts one input into nine parts and gives them to the readers of service replies, link documents,
 * product records, downloaded files, the tile cache and product catalogues. Each reader runs in a
 * FuzzRefusable of its own, so a refusal by one does not keep the later ones from running. The
 * parts do not depend on each other, except that the last two are read together as a catalogue and
 * its index. The seed joins its parts in the order in which the target numbers them, so a change
 * to one order must be made in the other too.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "fuzz/fuzz_target.h"
#include "maplibrary/map_library.h"
#include "online/maps/map_links.h"
#include "online/maps/tile_cache.h"
#include "online/service/online_exchange.h"
#include "online/service/products/chart_products.h"
#include "online/service/products/product_info.h"
#include "online/service/quenlink_protocol.h"

namespace {

// 1 << 20 is 1,048,576. The target and the seed build their caches with the same limit, so the
// seeded file is read under the limit that it was written under.
constexpr qint64 CacheLimit = 1 << 20;

/// What an account document's products bring: their link documents, read as the service's answer would be.
void ReadAccounts(QByteArrayView reply) {
    const auto accounts = ReadAccountDocument(reply);
    // A document can be read without yielding accounts, so the result is tested before it is
    // dereferenced. The user of an account is optional in the same way.
    if (!accounts) return;
    for (const TQuenlinkAccount& account : *accounts) {
        if (account.User) FormatBlockSize(account.User->StorageUsed, account.User->BlockSize);
        for (const TQuenlinkProduct& product : account.Products) {
            TMarrowbyLink links;
            // A fresh object for each product keeps the links of one document from mixing with
            // those of the next.
            links.LoadLinks("1", product.LinkDocument.toUtf8());
            ReadExpiryText(product.Expiry, 45000);
        }
    }
}

}  // namespace

// The replies of the exchange service and the map servers, split at "--8<--": a status document, a catalogue of the
// account's files, an account document, a link document, the XML record of a chart product, a file downloaded from
// the account, the tile cache as a crash or another program may leave it, and a chart product's catalogue with the
// index of its charts, turned into entries of the map library.
CVN_FUZZ_TARGET(online) {
    const QByteArrayList parts = FuzzParts(data, 9);
    FuzzRefusable([&] { CheckStatus("Test", ReadStatus(parts[0])); });
    FuzzRefusable([&] {
        if (const auto files = ReadCatalogue(parts[1])) {
            for (const TQuenlinkFile& file : *files) {
                // Wrapped on its own, so that a description that is refused ends neither the check
                // of its MIME type nor the walk through the remaining files.
                FuzzRefusable([&] { DecodeBase64Text(file.Description); });
                IsListedMimeType(file.MimeType);
            }
        }
    });
    FuzzRefusable([&] { ReadAccounts(parts[2]); });
    FuzzRefusable([&] {
        TMarrowbyLink links;
        // The link is looked up only when loading reports success. The cast drops the result, as
        // only the lookup itself is exercised.
        if (links.LoadLinks("1", parts[3])) static_cast<void>(links.GetLink("US"));
    });
    FuzzRefusable([&] {
        TMarrowbyKappInfoX info;
        info.LoadFromXml(QString::fromUtf8(parts[4]));
        for (int i = 0; i < info.VertexCount(); ++i) info.GetVertex(i);
        TMarrowbyKappInfoX again;
        again.LoadFromXml(info.SaveToXml());
        FuzzExpect(again.VertexCount() == info.VertexCount(), "a product record read back keeps its vertices");
    });
    FuzzRefusable([&] { ReadOnlineFile(parts[5]); });
    // The same bytes once more behind the four that open a ZIP file, so that the fuzzer need not
    // find that signature itself.
    FuzzRefusable([&] { ReadOnlineFile(QByteArray("PK\3\4") + parts[5]); });
    FuzzRefusable([&] {
        // The cache is opened by its folder, not by its file, so the folder is taken from the path
        // that FuzzFile returns. The file name must be the one that the cache itself uses, as the
        // seed shows.
        const QString folder = QFileInfo(FuzzFile(parts[6], "Marrowby.cache")).absolutePath();
        TMarrowbyCache cache(CacheLimit);
        cache.Open(folder);
        // The address of the first tile in the seed, so that the lookup meets a stored entry as
        // long as the input stays close to the seed.
        const TTileAddress address{1, 1, 14, 32, 8000, 5000};
        cache.FindTile(address);
        // A tile that the cache holds already is kept as it is.
        if (cache.AddTile(address, 46000, "tile")) {
            FuzzExpect(cache.FindTile(address) == QByteArray("tile"), "a tile added is found");
        }
    });
    FuzzRefusable([&] {
        const QString index = QString::fromUtf8(parts[8]);
        IsProductIndex(index);
        TMapLibrary library;
        LoadProductCatalogue(library, "FISH", QString::fromUtf8(parts[7]), index);
    });
}

CVN_FUZZ_SEEDS(online) {
    // Must equal the mark that FuzzParts looks for, with both line ends.
    const QByteArray cut = "\n--8<--\n";
    TMarrowbyKappInfoX info;
    info.ProductCode = "C1";
    info.PanelFileName = "charts/a.sv2";
    info.AddVertex({47.5, -122.5});
    info.AddVertex({47.6, -122.4});
    QByteArray cache;
    {
        // The inner scope ends the cache before its file is read, so that whatever it writes on
        // closing is in the bytes. The folder is declared outside that scope because a
        // QTemporaryDir deletes its files when it is destroyed.
        QTemporaryDir folder;
        {
            TMarrowbyCache made(CacheLimit);
            made.Open(folder.path());
            made.AddTile({1, 1, 14, 32, 8000, 5000}, 46000, "first tile");
            made.AddTile({1, 2, 15, 0, 8001, 5001}, 0, QByteArray(100, 'x'));
        }
        QFile file(folder.filePath("Marrowby.cache"));
        if (file.open(QIODevice::ReadOnly)) cache = file.readAll();
    }
    const QByteArray quen = "<?xml version=\"1.0\"?><quen-link>";
    // Eight cuts make the nine parts. The line end that closes a cut belongs to the cut, so an XML
    // declaration after it is the very first thing in its part, as XML requires.
    return {quen + "<status status-code=\"404\"><error>A</error></status></quen-link>" + cut + quen +
            "<catalog><file filename=\"Trip.gpx\" size=\"1200\" mimetype=\"text/gpx\" date=\"2026-05-01T10:00:00Z\" "
            "access=\"private\">VHJp\r\ncA==</file></catalog></quen-link>" +
            cut + quen +
            "<account><user block_size=\"4096\" storage_used=\"12\"><email>ann@x</email></user><product "
            "name=\"Topo\" kind=\"Marrowby\" expiry=\"2027-01-31\"><link_document><![CDATA[<marrowby><map "
            "code=\"US\"/></marrowby>]]></link_document></product></account></quen-link>" +
            cut +
            "<marrowby><map code=\"US\" name=\"Topo\"><description>Maps</description><links><source "
            "pattern=\"https://tiles.example/{z}/{x}/{y}\" encrypted=\"0\" expires=\"2027-06-30\"/></links></map>"
            "</marrowby>" +
            cut + info.SaveToXml().toUtf8() + cut +
            "<?xml version=\"1.0\"?><gpx version=\"1.1\"><wpt lat=\"47.5\" lon=\"8.5\"><name>A</name></wpt></gpx>" +
            cut + cache + cut +
            "<RncProductCatalog code=\"FISH\" name=\"Fishing Charts\"><chart><title>Bay</title><x_corvane_bzb_name>"
            "bay.bzb</x_corvane_bzb_name><cov><panel><panel_no>1</panel_no><file_name>p.kap</file_name><description>"
            "North</description><scale>50000</scale><vertix><lat>57.5</lat><long>11.25</long></vertix></panel></cov>"
            "</chart></RncProductCatalog>" +
            cut +
            "<RncProductCatalog><Header><chart><title>Bay</title><cov><panel><panel_no>1</panel_no><file_name>p.kap"
            "</file_name><x_corvane_zip_name>bay.zip</x_corvane_zip_name></panel></cov></chart></Header>"
            "</RncProductCatalog>"};
}
