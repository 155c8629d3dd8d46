#include "online/maps/online_products.h"
#include "support/test_support.h"

namespace {

TEST(OnlineProductsTest, NamesCodesAndMapIdsOfEachProduct) {
    EXPECT_EQ(ProductCode(0), "US");
    EXPECT_EQ(ProductCode(3), "SV");
    EXPECT_EQ(ProductCode(9), "US");
    EXPECT_EQ(ProductName(2), "Canada Topo Map");
    EXPECT_EQ(ProductName(5), "");
    EXPECT_EQ(ProductCodeOfName("German Topo Map"), "DE");
    EXPECT_EQ(ProductCodeOfName("German Topo"), "");
    EXPECT_EQ(MarrowbyProductOfMapId("MARROWBY:DE"), 4);
    EXPECT_EQ(MarrowbyProductOfMapId("MARROWBY:SV"), 3);
    EXPECT_EQ(MarrowbyProductOfMapId("MARROWBY:XX"), 0);
    EXPECT_EQ(MarrowbyProductOfMapId(ProductMapId(1)), 1);
}

TEST(OnlineProductsTest, CoverageFindsTheProductOfAPlace) {
    struct TCase {
        const char* Place;
        double Latitude;
        double Longitude;
        int Product;
    };
    const TCase cases[] = {
        {"Honolulu", 21.3, -157.9, 1},  {"Kansas", 37.27639, -97.586117, 1}, {"Denver", 39.74, -104.99, 1},
        {"Anchorage", 61.2, -149.9, 1}, {"Winnipeg", 49.9, -97.14, 2},       {"Chibougamau", 49.9, -74.4, 2},
        {"Stockholm", 59.33, 18.07, 3}, {"Kiruna", 67.85, 20.22, 3},         {"Berlin", 52.52, 13.4, 4},
        {"Munich", 48.14, 11.58, 4},    {"Atlantic", 40.0, -40.0, 0},        {"Oslo", 59.91, 10.75, 0},
        {"Paris", 48.86, 2.35, 0},      {"Mexico City", 19.43, -99.13, 0},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(FindMarrowbyProductAt(c.Latitude, c.Longitude), c.Product) << c.Place;
    }
}

}  // namespace
