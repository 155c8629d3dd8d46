#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "core/translate.h"
#include "raster/bsb/marine_facilities.h"
#include "raster/bsb/ui/marine_window.h"
#include "support/test_support.h"

namespace {

/// Services with only the bits given set.
QString ServicesField(std::initializer_list<int> bits) {
    QString field(MarineServiceCount, '0');
    for (const int bit : bits) field[bit] = '1';
    return field;
}

/// A record as the files hold it with all multiples 0: the key digits, then the fields with '~' between them.
QString Record(const QString& name, double lat, double lon, const QString& services, const QString& phone = "555") {
    return "1234" +
           QStringList{"7", name, phone, QString::number(lat, 'f', 6), QString::number(lon, 'f', 6), services, "0"}
               .join('~');
}

class MarineFacilities : public ::testing::Test {
protected:
    void SetUp() override { MarineKeyMultiples.Set("0,0,0,0"); }
    void TearDown() override { MarineKeyMultiples.Set("0,0,0,0"); }

    QString WriteFile(const QString& name, const QStringList& records) {
        const QString path = folder_.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("*  Marinas of the bay \r\n" + records.join("\r\n") + "\r\n").toLatin1());
        return path;
    }

    QTemporaryDir folder_;
};

TEST_F(MarineFacilities, UnscramblesByTheKeyOfTheFirstFourDigits) {
    const struct {
        const char* record;
        std::array<int, 4> multiples;
        const char* plain;
    } cases[] = {
        {"0000abc", {1, 2, 3, 4}, "abc"},      // key 0
        {"1000AAAAA", {1, 0, 0, 0}, "KAAAK"},  // a single 1 counts as 10, and the cycle has four places
        {"9999A", {1, 0, 0, 0}, "J"},          // 36 -> 9
        {"9992A", {1, 0, 0, 0}, "C"},          // 29 -> 11 -> 2
        {"1000x", {1, 0, 0, 0}, "#"},          // past '~' wraps to the start of the printable characters
        {"1000#", {-1, 0, 0, 0}, "x"},        {"1000t", {1, 0, 0, 0}, "\t"},  // '~' is the field separator
    };
    for (const auto& c : cases) EXPECT_EQ(UnscrambleMarineRecord(c.record, c.multiples), c.plain) << c.record;
    EXPECT_THROW(UnscrambleMarineRecord("12a4x", {}), EBSBMarine);
}

TEST_F(MarineFacilities, DropsRecordsWithBadFields) {
    const TBSBMarine good =
        ParseMarineRecord(UnscrambleMarineRecord(Record("Harbour", 32.7, -117.2, ServicesField({0, 7, 8})), {}));
    EXPECT_EQ(good.Name, "Harbour");
    EXPECT_EQ(good.Id, 7);
    EXPECT_DOUBLE_EQ(good.Lat, 32.7);
    EXPECT_EQ(good.Services, 0b1'1000'0001u);
    const QString bad[] = {
        Record("Short", 1, 2, ServicesField({}).left(31)),
        Record("Long", 1, 2, ServicesField({}) + "0"),
        Record("Two", 1, 2, ServicesField({}).replace(3, 1, "2")),
        Record("Latitude", 1, 2, ServicesField({})).replace("1.000000", "1,5"),
        "1234a~b~c~1~2~" + ServicesField({}),
    };
    for (const QString& record : bad) {
        EXPECT_THROW(ParseMarineRecord(UnscrambleMarineRecord(record, {})), ECorvane) << record.toStdString();
    }
}

TEST_F(MarineFacilities, FileListsItsFacilitiesSearchesAndRemovesDuplicates) {
    MarineKeyMultiples.Set("2,-3,1,4");
    // Records scrambled the other way, so that the setting's multiples undo them.
    const auto scramble = [](const QString& record) {
        QString out = record.left(4);
        for (qsizetype i = 4; i < record.size(); ++i) {
            const int shift = std::array{2, -3, 1, 4}[std::size_t((i - 4) % 4)] * 10;
            out += QChar(32 + ((record[i].unicode() - 32 - shift) % 95 + 95) % 95);
        }
        return out;
    };
    const QStringList records{
        scramble("1000" + Record("Bay Marina", 10, 20, ServicesField({7, 8})).mid(4)),
        scramble("1000" + Record("Ice House", 10.1, 20, ServicesField({8})).mid(4)),
        scramble("1000" + Record("Broken", 10.1, 20, "0101").mid(4)),
    };
    TMarineFacilities model;
    model.LoadFacilityFile(WriteFile("one.MFF", records));
    ASSERT_EQ(model.Files().size(), 1u);
    EXPECT_EQ(model.Files()[0].Heading, "Marinas of the bay");
    ASSERT_EQ(model.Facilities().size(), 2u);
    EXPECT_EQ(model.Found().size(), 2u);

    model.Search((1u << 7) | (1u << 8));  // water and ice
    ASSERT_EQ(model.Found().size(), 1u);
    EXPECT_EQ(model.Found()[0]->Name, "Bay Marina");

    MarineKeyMultiples.Set("0,0,0,0");
    model.LoadFacilityFile(WriteFile("two.MFF", {Record("bay marina", 10.0009, 19.9991, ServicesField({})),
                                                 Record("Ice House", 10.102, 20, ServicesField({}))}));
    EXPECT_EQ(model.Facilities().size(), 4u);
    model.RemoveDuplicates();
    QStringList names;
    for (const auto& facility : model.Facilities()) names << facility->Name;
    EXPECT_EQ(names, (QStringList{"Bay Marina", "Ice House", "Ice House"}));
    EXPECT_THROW(model.LoadFacilityFile(folder_.filePath("none.MFF")), EFileError);

    // Scrambled with other multiples, no record reads: the file is named, and the facilities read before stay.
    EXPECT_THAT([&] { model.LoadFacilityFile(WriteFile("other.MFF", records)); },
                testing::ThrowsMessage<ECorvane>(testing::HasSubstr("3 entries of \"other.MFF\" could not be read.")));
    EXPECT_EQ(model.Facilities().size(), 3u);
}

TEST_F(MarineFacilities, AMarinaOfTwoProductsIsFoundOnceAfterItsDuplicateGoes) {
    // Nothing searched for yet, so every facility of both files is among the found ones when the duplicate goes.
    TMarineFacilities model;
    model.LoadFacilityFile(WriteFile(
        "a/one.MFF", {Record("Bay Marina", 10, 20, ServicesField({7})), Record("Pier", 10.3, 20, ServicesField({8}))}));
    model.LoadFacilityFile(WriteFile("b/two.MFF", {Record("BAY MARINA", 10.0005, 20, ServicesField({7}), "556")}));
    model.SetReferencePosition({10, 20});
    model.SetSortKey(int(MarineSortColumn::Distance));
    ASSERT_EQ(model.Found().size(), 3u);
    model.RemoveDuplicates();
    QStringList found;
    for (const TBSBMarine* facility : model.Found()) found << facility->Name;
    EXPECT_EQ(found, (QStringList{"Bay Marina", "Pier"}));
    model.Search(1u << 7);
    ASSERT_EQ(model.Found().size(), 1u);
    EXPECT_EQ(model.Found()[0]->Phone, "555");
}

TEST_F(MarineFacilities, DistancesFollowTheReferencePosition) {
    TMarineFacilities model;
    model.LoadFacilityFile(
        WriteFile("one.MFF", {Record("Far", 11, 20, ServicesField({})), Record("Near", 10.1, 20, ServicesField({})),
                              Record("Middle", 10.5, 20, ServicesField({}))}));
    model.SetSortKey(int(MarineSortColumn::Distance));
    const auto names = [&] {
        QStringList list;
        for (const auto& facility : model.Facilities()) list << facility->Name;
        return list;
    };
    // No position: the order stays as it was.
    EXPECT_EQ(names(), (QStringList{"Far", "Middle", "Near"}));
    EXPECT_EQ(model.Facilities()[0]->Distance, -1);
    model.SetReferencePosition({10, 20});
    EXPECT_EQ(names(), (QStringList{"Near", "Middle", "Far"}));
    EXPECT_NEAR(model.Facilities()[0]->Distance, 11'060, 50);
    EXPECT_NEAR(model.Facilities()[0]->Bearing, 0, 1e-6);
    model.SortByColumn(2);
    EXPECT_EQ(names(), (QStringList{"Far", "Middle", "Near"}));
    model.SetReferencePosition({91, 20});
    EXPECT_FALSE(model.ReferenceValid());
    EXPECT_EQ(model.Facilities()[1]->Distance, -1);
}

TEST_F(MarineFacilities, WindowShowsServicesByIconAndSearches) {
    QImage icon(24, 20, QImage::Format_RGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(folder_.filePath("ICE.BMP")));
    TCvnBSBMarineForm window;
    int foundChanges = 0;
    QObject::connect(&window, &TCvnBSBMarineForm::FoundChanged, [&] { ++foundChanges; });
    window.LoadFacilityFile(WriteFile("one.MFF", {Record("Bay Marina", 10, 20, ServicesField({7, 8})),
                                                  Record("Fuel Dock", 10.1, 20, ServicesField({0}))}));
    window.SetReferencePosition(10, 20.05);
    auto& facilities = Child<QTreeWidget>(window, "FacilitiesListView");
    ASSERT_EQ(facilities.topLevelItemCount(), 2);
    EXPECT_NE(facilities.topLevelItem(0)->text(2), Translate("G02650", "n/a"));
    facilities.setCurrentItem(facilities.topLevelItem(0));
    auto& icons = Child<QListWidget>(window, "ServicesListView");
    auto& others = Child<QListWidget>(window, "OtherServicesListView");
    ASSERT_EQ(icons.count(), 1);
    EXPECT_EQ(icons.item(0)->text(), MarineServiceName(8));
    ASSERT_EQ(others.count(), 1);
    EXPECT_EQ(others.item(0)->text(), MarineServiceName(7));

    foundChanges = 0;
    Child<QTreeWidget>(window, "ServicesSearchListView").topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(foundChanges, 1);
    ASSERT_EQ(window.GetFoundFacilityCount(), 1);
    EXPECT_EQ(window.GetFoundFacility(0)->Name, "Fuel Dock");
    EXPECT_EQ(window.GetFoundFacility(1), nullptr);
    EXPECT_EQ(Child<QTreeWidget>(window, "FacilitiesFoundListView").topLevelItemCount(), 1);
}

TEST_F(MarineFacilities, ListsSortedByDistanceStayAsTheyAreUntilTheOrderChangesAndKeepTheChoice) {
    TCvnBSBMarineForm window;
    window.LoadFacilityFile(WriteFile(
        "one.MFF", {Record("North", 10.2, 20, ServicesField({})), Record("Middle", 10.1, 20, ServicesField({})),
                    Record("South", 10, 20, ServicesField({}))}));
    auto& facilities = Child<QTreeWidget>(window, "FacilitiesListView");
    auto& found = Child<QTreeWidget>(window, "FacilitiesFoundListView");
    auto& name = Child<QLabel>(window, "DetailLabel1");
    auto& distance = Child<QLabel>(window, "DetailLabel3");
    emit facilities.header()->sectionClicked(2);
    window.SetReferencePosition(9.9, 20);
    ASSERT_EQ(found.topLevelItemCount(), 3);
    EXPECT_EQ(found.topLevelItem(0)->text(0), "South");
    found.setCurrentItem(found.topLevelItem(1));
    ASSERT_EQ(name.text(), "Middle");
    // A mark on the rows tells whether they were made again.
    for (QTreeWidget* list : {&facilities, &found}) list->topLevelItem(1)->setData(0, Qt::UserRole + 1, true);
    const QString before = distance.text();

    window.SetReferencePosition(9.95, 20);
    for (QTreeWidget* list : {&facilities, &found}) {
        EXPECT_TRUE(list->topLevelItem(1)->data(0, Qt::UserRole + 1).toBool()) << "rows made again in the same order";
    }
    EXPECT_EQ(found.currentItem(), found.topLevelItem(1));
    EXPECT_NE(distance.text(), before);

    window.SetReferencePosition(10.3, 20);
    EXPECT_EQ(facilities.topLevelItem(0)->text(0), "North");
    ASSERT_NE(found.currentItem(), nullptr);
    EXPECT_EQ(found.currentItem()->text(0), "Middle");
    EXPECT_EQ(name.text(), "Middle");

    // Sorting by another column keeps the choice and its details too.
    emit found.header()->sectionClicked(0);
    ASSERT_NE(found.currentItem(), nullptr);
    EXPECT_EQ(found.currentItem()->text(0), "Middle");
    EXPECT_EQ(name.text(), "Middle");
}

TEST_F(MarineFacilities, TheSwitchForTheChartIsSetByCallAndByClickAndToldOncePerChange) {
    TCvnBSBMarineForm window;
    auto& box = Child<QCheckBox>(window, "CheckBox1");
    std::vector<bool> told;
    QObject::connect(&window, &TCvnBSBMarineForm::ShowOnMapChanged, [&](bool shown) { told.push_back(shown); });
    ASSERT_TRUE(window.IsShownOnMap());
    window.SetShownOnMap(true);
    window.SetShownOnMap(false);
    window.SetShownOnMap(false);
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(window.IsShownOnMap());
    box.click();
    EXPECT_TRUE(window.IsShownOnMap());
    EXPECT_EQ(told, std::vector<bool>({false, true}));
}

}  // namespace
