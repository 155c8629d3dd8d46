/*
 * Uses the first byte as a switch and hands the rest, as a file, to one of two readers: an odd
 * byte reads place-name records, an even one loads a points-of-interest database. The database is
 * then walked through its categories, its places with their attributes and attachments, and a
 * search by name. Loops are capped, so that a file that claims huge counts cannot stall a run.
 */
#include "fuzz/fuzz_target.h"
#include "places/place_names.h"
#include "places/poi_database.h"
#include "support/places/poi_writer.h"

// Points-of-interest databases, searched as the places window does and their places shown with their attachments, and
// place-name files read record by record. The first byte says which of the two the rest is.
CVN_FUZZ_TARGET(places) {
    // An empty input has no first byte to choose by.
    if (data.isEmpty()) return;
    const QByteArray file = data.mid(1);
    if (data[0] & 1) {
        FuzzRefusable([&] {
            TCloReader reader(FuzzFile(file, "places.clo"));
            const int count = reader.RecordCount();
            // Samples at most seven records, 0, 97, 194 and so on up to 582, however many the file
            // claims.
            for (int number = 0; number < std::min(count, 600); number += 97) reader.GetRecord(number);
            // Numbers start at 0, so this asks for the record just past the end. It comes last
            // because a refusal here ends the block.
            reader.GetRecord(count);
        });
        return;
    }
    FuzzRefusable([&] {
        TCvnPointsOfInterest database;
        database.LoadFromFile(FuzzFile(file, "places.cpi"));
        for (int field = 0; field <= 4; ++field) {
            for (int index = 0; index < std::min(database.GetCategoryCount(field), 20); ++index) {
                database.GetCategoryText(field, index);
                QStringList related;
                if (field > 1) database.GetRelatedValues(index, field, related);
            }
        }
        const TPoiSelection any{QString()};
        database.CountPois(any, any, any);
        // A refusal while places are found or shown stops only this block, and the search by name
        // below still runs.
        FuzzRefusable([&] {
            // What the places window shows of a place, and the attachment that it opens.
            const auto pois = database.FindPois(any, any, any);
            for (std::size_t i = 0; i < std::min<std::size_t>(pois.size(), 20); ++i) {
                const auto& poi = pois[i];
                for (int field = 0; field < 3; ++field) poi->GetCategory(field);
                for (int index = 0; index < std::min(poi->AttributeCount(), 20); ++index) {
                    poi->GetAttributeDisplayValue(index);
                    poi->GetAttributeLabel(index);
                    poi->GetAttributeImage(index);
                }
                // A bad attachment must not keep the remaining places from being shown.
                FuzzRefusable([&] { poi->GetAttachmentFileName(); });
            }
        });
        database.SearchPoiNames("A");
    });
}

CVN_FUZZ_SEEDS(places) {
    TTestPoiDatabase small = RandomPoiDatabase(12, 47.6, 8.4, 47.3, 8.9);
    small.Pois.front().Attachment = TestZip("note.txt", "Open all year");
    small.Pois.front().AttachmentName = "note.txt";
    TTestPoiDatabase packed = RandomPoiDatabase(8, 10, -10, -10, 10, 2);
    // Unlike the first database, this one has another cell encoding and no name index, so the
    // search by name also runs without one.
    packed.CellEncoding = 1;
    packed.NameIndex = false;
    const QStringList lines{"1\tZurich\t47.37\t8.54\tPPL", "2\tBern\t46.95\t7.45\tPPLC"};
    // The leading character is the switch byte: 0 is even and picks the database, 1 is odd and
    // picks the place names.
    return {'\0' + WritePoiDatabase(small), '\0' + WritePoiDatabase(packed), '\1' + WriteCloFile(1, lines)};
}
