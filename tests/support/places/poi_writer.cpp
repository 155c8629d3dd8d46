/*
 * Turns the description of a test database into the bytes of a points-of-interest file, and
 * supplies ready-made databases and archives for tests. The file has a head (magic, header, and a
 * root with categories, groups and cell tables), followed by data that the head points to with
 * offsets from the start of the file. WritePoiDatabase therefore builds the head twice: first with
 * placeholder figures to learn its length, then with the real ones once the data is laid out. Both
 * builds must come out equally long, so figures that differ between them need a fixed width.
 */
#include "support/places/poi_writer.h"

#include <QBuffer>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "platform/archive.h"
#include "platform/byte_stream.h"
#include "platform/compression.h"
#include "platform/files.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

// Half-degree cells over the globe, 259200 in all. CellOf numbers them and each group's table has
// one entry per cell, so the two must change together.
constexpr int Cells = 720 * 360;

// Scales degrees so that a full circle is 2147483647: 90 degrees become 536870912. Longitude and
// latitude share the scale, and 180 degrees either way need only half the range of an int.
int Coordinate(double degrees) {
    return static_cast<int>(std::lround(degrees / (360.0 / 2147483647.0)));
}

// Numbers the cells column by column from the south-west corner. Latitude 51.2, longitude 1.4 lies
// in column 362 and row 282, which gives 362 * 360 + 282 = 130602. The clamp puts longitude 180
// and latitude 90 into the last column and row instead of one past them.
int CellOf(const TLatLong& location) {
    const int column = std::clamp(static_cast<int>(std::floor((location.Longitude + 180) * 2)), 0, 719);
    const int row = std::clamp(static_cast<int>(std::floor((location.Latitude + 90) * 2)), 0, 359);
    return column * 360 + row;
}

void Box(ByteWriter& out, double north, double west, double south, double east) {
    out.F64(north).F64(west).F64(south).F64(east);
}

// Writes the length in bytes, then the count and the texts; the length covers the count but not
// itself. An empty list is a single zero length, with no count after it.
ByteWriter& StringList(ByteWriter& out, const QStringList& list) {
    if (list.isEmpty()) return out.I32(0);
    ByteWriter block;
    block.I32(list.size());
    for (const QString& text : list) block.Text32(text);
    return out.I32(block.Size()).Bytes(block.Data());
}

// A null image is written as a length of zero with nothing behind it.
void Image(ByteWriter& out, const QImage& image) {
    if (image.isNull()) {
        out.I32(0);
        return;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    out.I32(png.size()).Bytes(png);
}

// The 64-bit length does not count its own 8 bytes. Offsets to such a section point at the length,
// not at the content.
void Sized(ByteWriter& out, const QByteArray& content) {
    out.I64(content.size()).Bytes(content);
}

// One place as a length and a body. The attachment's offset has a fixed width, so the record is
// equally long for any offset; WritePoiDatabase relies on this when it measures the records before
// it knows where the attachments go.
QByteArray Record(const TTestPoi& poi, qint64 attachmentOffset) {
    ByteWriter body;
    body.I32(Coordinate(poi.Location.Longitude)).I32(Coordinate(poi.Location.Latitude));
    body.I8(3).I8(static_cast<std::int8_t>(poi.Values.size())).I8(static_cast<std::int8_t>(poi.Group));
    body.U8(poi.Attachment.isEmpty() ? 0 : 1);
    body.Text32(poi.Name);
    for (const int number : poi.Categories) body.I32(number);
    for (const int number : poi.Values) body.I32(number);
    // The four attachment fields are present only when the flag byte above is 1.
    if (!poi.Attachment.isEmpty()) {
        body.I32(poi.Attachment.size()).U8(poi.AttachmentKind).I64(attachmentOffset).Text32(poi.AttachmentName);
    }
    ByteWriter record;
    return record.I32(body.Size()).Bytes(body.Data()).Data();
}

QByteArray CategoryBlock(const TTestPoiDatabase& database) {
    ByteWriter lists;
    for (int field = 0; field < 3; ++field) {
        lists.I32(database.Categories[field].size());
        for (int v = 0; v < database.Categories[field].size(); ++v) {
            lists.Text32(database.Categories[field][v]);
            // Only values of the first field can have related values, and Related may be shorter
            // than the field's list. A value past its end gets a 0 and no further fields.
            const bool related = field == 0 && v < static_cast<int>(database.Related.size());
            lists.I32(related ? 1 : 0);
            if (!related) continue;
            lists.I32(0).Text32("").U8(1);
            Box(lists, 1, 0, 0, 1);
            for (const auto& numbers : database.Related[v]) {
                QStringList texts;
                // The related numbers are stored as decimal texts: 0, 1, 2 become "0", "1", "2".
                for (const int number : numbers) texts.append(QString::number(number));
                StringList(lists, texts);
            }
        }
    }
    ByteWriter block;
    // This length covers the three category lists only; the attribute values and the labels follow
    // outside it.
    block.I32(lists.Size()).Bytes(lists.Data());
    StringList(block, database.AttributeValues);
    block.Text32(database.NameLabel);
    for (const QString& label : database.FieldLabels) block.Text32(label);
    return block.Data();
}

// Where the records of one cell lie: the offset from the start of the file, the length in bytes
// and the number of places. Only cells that hold a place have such an entry.
struct TCellData {
    qint64 Offset = 0;
    qint64 Length = 0;
    int Count = 0;
};

// The section's size depends on which cells are in the map, not on the figures in them, so
// placeholder cells give the same size as the final ones.
QByteArray GroupSection(const TTestPoiGroup& group, int poiCount, const std::map<int, TCellData>& cells) {
    ByteWriter out;
    out.U8(group.Version);
    Box(out, 90, -180, -90, 180);
    out.Text32(group.Name).Text32("description");
    out.F64(group.MinimumScale).F64(group.MaximumScale).I32(group.Number).F64(45000).I32(0);
    out.U8(group.Attributes.size());
    for (const TTestPoiAttribute& attribute : group.Attributes) {
        out.Text32(attribute.Name).I32(0).I16(attribute.CategoryBinding).Bool(attribute.IsName);
        out.Bool(false).Bool(false).Bool(false);
        // Only version 2 groups carry these two fields; in other versions the value switch follows
        // the flags directly.
        if (group.Version == 2) out.Bool(attribute.Shown).Text32(attribute.Label);
        out.Text32(attribute.ValueSwitch).I32(attribute.ValueLookup.size());
        for (const auto& [key, text] : attribute.ValueLookup) out.Text32(key).Text32(text);
        out.Text32(attribute.ImageSwitch).I32(attribute.ImageLookup.size());
        for (const auto& [key, image] : attribute.ImageLookup) {
            out.Text32(key);
            Image(out, image);
        }
    }
    Image(out, group.Icon);
    out.I32(5).I32(3).U32(0xFF00FF00).Text32("DejaVu Sans").F32(10).I32(0).U32(0xFF000080);
    out.I32(group.LabelPlacement).I32(group.LabelStyle).U32(0xFFFFFFFF).I32(0);
    ByteWriter table;
    table.U8(1).I32(poiCount);
    // The table has an entry for each cell, empty or not, in the order of CellOf. An empty cell
    // has only its zero count, without length and offset.
    for (int index = 0; index < Cells; ++index) {
        const auto cell = cells.find(index);
        ByteWriter header;
        header.U8(1);
        if (cell == cells.end()) {
            header.I32(0);
        } else {
            header.I32(cell->second.Count).I64(cell->second.Length).I64(cell->second.Offset);
        }
        Sized(table, header.Data());
    }
    Sized(out, table.Data());
    // The padding lies behind the table but inside the length that the caller puts before the
    // section.
    out.Fill(group.Padding);
    return out.Data();
}

}  // namespace

// Each place's Group must be a valid index into Groups, since it is used unchecked to pick the
// group's cells.
QByteArray WritePoiDatabase(const TTestPoiDatabase& database) {
    const int groupCount = static_cast<int>(database.Groups.size());
    // Places in the order of group and cell: the plain records, where names and the tree point.
    std::vector<int> order(database.Pois.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // A cell is described by one offset and one length, so its records must lie side by side. The
    // sort is stable, so places of one cell keep their given order: the four of
    // HarboursPoiDatabase are stored as Shoreham, Rye, Deal, Dover, where Deal and Dover share a
    // cell.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return std::tuple(database.Pois[a].Group, CellOf(database.Pois[a].Location)) <
               std::tuple(database.Pois[b].Group, CellOf(database.Pois[b].Location));
    });

    // Builds everything that comes before the data. The tail is the last part of the root, and so
    // of the head, which is how the tree's position can be found from the end.
    const auto build = [&](qint64 dataStart, std::vector<std::map<int, TCellData>>& cells, qint64 nameIndexOffset,
                           qint64 fileSize, const QByteArray& tail) {
        ByteWriter root;
        root.U8(1);
        // The box is inside out, with north below south and west beyond east, so it holds no
        // point.
        Box(root, -1.7e308, 1.7e308, 1.7e308, -1.7e308);
        root.Text32(database.Title);
        const QByteArray categories = Deflate(CategoryBlock(database));
        root.I64(categories.size()).Bytes(categories).Text32("extra").I32(7).I32(groupCount);
        for (int g = 0; g < groupCount; ++g) {
            int count = 0;
            for (const auto& [index, cell] : cells[g]) count += cell.Count;
            Sized(root, GroupSection(database.Groups[g], count, cells[g]));
        }
        root.Bytes(tail);
        ByteWriter file;
        // Both marks are 8 bytes long. The old one contains a zero byte, hence the explicit
        // length.
        file.Bytes(database.OldMagic ? QByteArray("POI\r\n\0\n\r", 8) : QByteArray("CvnPoi\n\r"));
        ByteWriter header;
        header.I64(database.HeaderLength).I64(fileSize).Fill(32).U8(database.CellEncoding).I64(nameIndexOffset);
        header.I32(1).I32(database.Version);
        // HeaderLength counts the 8 bytes of the mark, and the fields above take 65 more, 73
        // together. A smaller value cuts fields off the end, so 69 drops the version; a larger one
        // adds filler, so 80 adds 7 bytes.
        file.Bytes(header.Data().left(std::max<qint64>(database.HeaderLength - 8, 0)));
        file.Fill(std::max<qint64>(database.HeaderLength - 73, 0));
        Sized(file, root.Data());
        Q_UNUSED(dataStart);
        return file.Data();
    };

    // The tree lies in the root after the groups when there is no name index; first find the root's size with it.
    std::vector<std::map<int, TCellData>> cells(groupCount);
    // This creates the entries of all occupied cells. No later step may add or remove one, or the
    // head would change its size.
    for (const int i : order) cells[database.Pois[i].Group][CellOf(database.Pois[i].Location)].Count++;
    for (auto& group : cells) {
        // Placeholders, overwritten once the records are laid out.
        for (auto& [index, cell] : group) cell.Offset = cell.Length = 1;
    }

    // Writes the tree of places by first, second and third category. The base is the section's own
    // offset in the file, needed because the leaves store absolute offsets. Without offsets it
    // writes zeros, which gives the same size.
    const auto treeSection = [&](qint64 base, const std::vector<qint64>& offsets) {
        std::map<int, std::map<int, std::map<int, std::vector<qint64>>>> tree;
        for (std::size_t i = 0; i < database.Pois.size(); ++i) {
            const auto& c = database.Pois[i].Categories;
            tree[c[0]][c[1]][c[2]].push_back(offsets.empty() ? 0 : offsets[i]);
        }
        ByteWriter out;
        out.I64(0);
        out.I32(tree.size());
        for (const auto& [c1, second] : tree) {
            ByteWriter one;
            // Each start is the position of a block's length field; the 4 added on the next levels
            // steps over that field into the block.
            const qint64 oneStart = base + out.Size();
            int count1 = 0;
            for (const auto& [c2, third] : second) {
                for (const auto& [c3, list] : third) count1 += list.size();
            }
            one.U8(1).I32(c1).I32(count1).I64(0).I32(0).I32(second.size());
            for (const auto& [c2, third] : second) {
                ByteWriter two;
                const qint64 twoStart = oneStart + 4 + one.Size();
                int count2 = 0;
                for (const auto& [c3, list] : third) count2 += list.size();
                two.U8(2).I32(c2).I32(count2).I64(0).I32(0).I32(third.size());
                for (const auto& [c3, list] : third) {
                    ByteWriter raw;
                    for (const qint64 offset : list) raw.I64(offset);
                    // Stored, so that the section's size does not depend on the offsets.
                    const QByteArray packed = Deflate(raw.Data(), 0);
                    ByteWriter three;
                    const qint64 threeStart = twoStart + 4 + two.Size();
                    // Points at the packed list itself: 4 bytes of block length, 9 for level,
                    // number and count, and 12 for this offset and the packed size. A block at 100
                    // has its list at 125.
                    three.U8(3).I32(c3).I32(list.size()).I64(threeStart + 4 + 9 + 12).I32(packed.size());
                    three.Bytes(packed).I32(0);
                    two.I32(three.Size()).Bytes(three.Data());
                }
                one.I32(two.Size()).Bytes(two.Data());
            }
            out.I32(one.Size()).Bytes(one.Data());
        }
        // The length was left at 0 until the size was known; it does not count its own 8 bytes.
        QByteArray data = out.Data();
        const QByteArray length = ByteWriter().I64(data.size() - 8).Data();
        data.replace(0, 8, length);
        return data;
    };

    // Pass 1: the size of everything before the data.
    const QByteArray probeTree = database.NameIndex ? QByteArray() : treeSection(0, {});
    const qint64 dataStart = build(0, cells, -1, 0, probeTree).size();

    // The data: plain records, then compressed cells, then attachments.
    ByteWriter data;
    std::vector<qint64> offsets(database.Pois.size());
    qint64 attachments = 0;
    // Only the sizes matter here, so 0 does for the offsets. With the data at 1000 and 300 bytes
    // of records, the first attachment lies at 1300.
    for (const TTestPoi& poi : database.Pois) attachments += Record(poi, 0).size();
    qint64 attachmentOffset = dataStart + attachments;
    std::vector<qint64> attachmentOffsets(database.Pois.size());
    for (const int i : order) {
        attachmentOffsets[i] = attachmentOffset;
        attachmentOffset += database.Pois[i].Attachment.size();
    }
    for (auto& group : cells) {
        // A length of 0 marks a cell whose first record is still to come; the loop below then sets
        // its offset. No record is empty, so the mark cannot return.
        for (auto& [index, cell] : group) cell.Length = 0;
    }
    for (const int i : order) {
        const TTestPoi& poi = database.Pois[i];
        TCellData& cell = cells[poi.Group][CellOf(poi.Location)];
        offsets[i] = dataStart + data.Size();
        if (cell.Length == 0) cell.Offset = offsets[i];
        const QByteArray record = Record(poi, attachmentOffsets[i]);
        cell.Length += record.size();
        data.Bytes(record);
    }
    // The attachments must follow the records directly and in this order, as the offsets given out
    // above assume.
    for (const int i : order) data.Bytes(database.Pois[i].Attachment);
    // The packed copies are added and the plain records stay, because the names and the tree point
    // at those. A cell then points at the length before its packed copy and counts it: 50 packed
    // bytes give a length of 58.
    if (database.CellEncoding == 1) {
        for (auto& group : cells) {
            for (auto& [index, cell] : group) {
                const QByteArray plain = data.Data().mid(cell.Offset - dataStart, cell.Length);
                const QByteArray packed = Deflate(plain);
                cell.Offset = dataStart + data.Size();
                cell.Length = 8 + packed.size();
                data.I64(packed.size()).Bytes(packed);
            }
        }
    }

    // The name blocks, their key table and the name-index section, then the tree.
    qint64 nameIndexOffset = -1;
    QByteArray tail;
    if (database.NameIndex) {
        std::map<QByteArray, QStringList> blocks;
        for (std::size_t i = 0; i < database.Pois.size(); ++i) {
            // The key is the first three characters in upper case, filled up with zero bytes:
            // "Deal Marina" goes under "DEA".
            QByteArray key = ToAnsi(database.Pois[i].Name.left(3).toUpper());
            key.resize(3, '\0');
            blocks[key].append(database.Pois[i].Name + "=" + QString::number(offsets[i]));
        }
        std::vector<std::pair<QByteArray, qint64>> keys;
        for (auto& [key, entries] : blocks) {
            entries.sort(Qt::CaseInsensitive);
            ByteWriter block;
            block.U8(1).I32(entries.size());
            for (const QString& entry : entries) block.Text32(entry);
            keys.emplace_back(key, dataStart + data.Size());
            Sized(data, block.Data());
        }
        const qint64 tableOffset = dataStart + data.Size();
        // The rows follow the ascending order of the map, and each offset points at the length
        // before a name block.
        for (const auto& [key, offset] : keys) data.I32(3).Bytes(key).I64(offset);
        nameIndexOffset = dataStart + data.Size();
        ByteWriter index;
        index.U8(1).I32(keys.size()).I64(tableOffset);
        Sized(data, index.Data());
        data.Bytes(treeSection(dataStart + data.Size(), offsets));
    } else {
        // The tree ends where the data starts, so its own start is found by stepping back over its
        // size.
        tail = treeSection(dataStart - probeTree.size(), offsets);
    }

    const qint64 fileSize = dataStart + data.Size();
    // The head must again be exactly dataStart bytes long, or the offsets into the data would all
    // be shifted.
    QByteArray file = build(dataStart, cells, nameIndexOffset, fileSize, tail);
    file.append(data.Data());
    return file;
}

// The archive is saved to a temporary file and read back to get its bytes.
QByteArray TestZip(const QString& name, const QByteArray& contents) {
    const QString path = CreateTempFileName();
    TZipWriter zip;
    zip.Add(name, contents);
    zip.Save(path);
    return ReadWholeFile(path);
}

// The name is joined directly to the folder, which must therefore end in a separator.
QString SaveTestPoiDatabase(const TTestPoiDatabase& database, const QString& name) {
    const QString path = GetTempFolder() + name;
    SaveFile(path, WritePoiDatabase(database));
    return path;
}

// The draws share one generator, so adding or reordering any of them changes the places that a
// seed gives. South must not exceed north, nor west east, so a box cannot cross the date line.
TTestPoiDatabase RandomPoiDatabase(int count, double north, double west, double south, double east, unsigned seed) {
    static const char* const syllables[] = {"ba", "ker", "lo", "mi", "nor", "st", "ab", "bey", "ro", "ad", "ca", "ve"};
    std::mt19937 random(seed);
    TTestPoiDatabase database;
    database.Categories = {QStringList{"Airport", "Beach", "Camp", "Dock"}, QStringList{"East", "North", "West"},
                           QStringList{"Avon", "Bath", "Cork", "Dover", "Ely"}};
    database.AttributeValues = {"park", "shop", "yes"};
    database.Groups[0].Attributes = {TTestPoiAttribute{"Phone", "Phone"}};
    std::uniform_real_distribution<double> latitude(south, north), longitude(west, east);
    database.Pois.reserve(count);
    for (int i = 0; i < count; ++i) {
        TTestPoi poi;
        for (int s = 0, n = 2 + random() % 3; s < n; ++s) poi.Name += syllables[random() % std::size(syllables)];
        poi.Name[0] = poi.Name[0].toUpper();
        // The running number keeps the names distinct even when the syllables repeat, as in "Baker
        // 7".
        poi.Name += QString(" %1").arg(i);
        poi.Location = {latitude(random), longitude(random)};
        poi.Categories = {static_cast<int>(random() % 4), static_cast<int>(random() % 3),
                          static_cast<int>(random() % 5)};
        // Gives -1 to 2, where -1 means no value and the rest index the three attribute values.
        // The cast comes before the subtraction, which would wrap around in unsigned arithmetic.
        poi.Values = {static_cast<int>(random() % 4) - 1};
        database.Pois.push_back(std::move(poi));
    }
    return database;
}

TTestPoiDatabase HarboursPoiDatabase(const QString& title) {
    TTestPoiDatabase written;
    written.Title = title;
    written.Categories = {QStringList{"Marina", "Harbour"}, QStringList{"Kent", "Sussex", "Surrey"},
                          QStringList{"Any"}};
    // The three numbers index the category lists above: {1, 0, 0} is Harbour, Kent, Any. No place
    // lies in Surrey, although the harbours are related to it.
    written.Pois = {{"Deal Marina", {51.2, 1.4}, {0, 0, 0}},
                    {"Rye Harbour", {50.9, 0.7}, {1, 1, 0}},
                    {"Dover Harbour", {51.1, 1.3}, {1, 0, 0}},
                    {"Shoreham Harbour", {50.8, -0.2}, {1, 1, 0}}};
    // The harbours come with every region, in stored order; the marinas with none.
    written.Related = {{std::vector<int>{}, std::vector<int>{}}, {std::vector<int>{0, 1, 2}, std::vector<int>{}}};
    return written;
}
