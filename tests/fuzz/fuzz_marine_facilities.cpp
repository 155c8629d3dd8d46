#include "fuzz/fuzz_target.h"
#include "raster/bsb/marine_facilities.h"

// A marine facility file beside BSB charts, loaded into the facility list, measured from a position, searched by
// services and sorted by each column.
CVN_FUZZ_TARGET(marine_facilities) {
    TMarineFacilities facilities;
    FuzzRefusable([&] { facilities.LoadFacilityFile(FuzzFile(data, "MARINAS.TXT")); });
    facilities.RemoveDuplicates();
    facilities.SetReferencePosition({32.7, -117.2});
    for (const std::uint32_t services : {0u, 0b1'1000'0001u}) {
        facilities.Search(services);
        for (const TBSBMarine* found : facilities.Found()) {
            FuzzExpect(found->Offers(services), "a facility found offers the services searched for");
        }
    }
    for (const int column : {0, 1, 2, 2}) facilities.SortByColumn(column);
    for (const auto& facility : facilities.Facilities()) MarineServiceIcon(std::countr_zero(facility->Services));
}

CVN_FUZZ_SEEDS(marine_facilities) {
    // Records as the files hold them with all multiples 0: the key digits, then the fields with '~' between them.
    const QByteArray services(MarineServiceCount, '0');
    QByteArray marked = services;
    marked[0] = marked[7] = '1';
    return {"*  Marinas of the bay \r\n1234" +
            QByteArrayList{"7", "Harbour", "555", "32.700000", "-117.200000", marked, "0"}.join('~') + "\r\n1234" +
            QByteArrayList{"8", "Quay", "556", "32.700100", "-117.200100", services, "0"}.join('~') + "\r\n"};
}
