/*
 * Checks how product numbers, codes, names and map ids translate into one another, and which
 * product covers a point on the globe. The number is the common currency: 1 is the USA, 2 Canada,
 * 3 Sweden, 4 Germany, and 0 means no product. The lookups are called with fixed inputs, and no
 * test builds on the result of another. Both coverage tests run a table of places through the same
 * lookup, the first with widely spread places, the second mostly with places close to an edge.
 */
#include "online/maps/online_products.h"
#include "support/test_support.h"

namespace {

TEST(OnlineProductsTest, NamesCodesAndMapIdsOfEachProduct) {
    EXPECT_EQ(ProductCode(0), "US");
    EXPECT_EQ(ProductCode(3), "SV");
    // A number without a product still yields a code: 9 falls back to US, just as 0 does. The name
    // has no such fallback, so 5 gives an empty string.
    EXPECT_EQ(ProductCode(9), "US");
    EXPECT_EQ(ProductName(2), "Canada Topo Map");
    EXPECT_EQ(ProductName(5), "");
    EXPECT_EQ(ProductCodeOfName("German Topo Map"), "DE");
    // The whole name has to match; a leading part of it finds nothing.
    EXPECT_EQ(ProductCodeOfName("German Topo"), "");
    EXPECT_EQ(MarrowbyProductOfMapId("MARROWBY:DE"), 4);
    EXPECT_EQ(MarrowbyProductOfMapId("MARROWBY:SV"), 3);
    // An unknown code behind the prefix gives 0. The fallback to US must not reach this direction,
    // or a foreign map id would be taken for product 1.
    EXPECT_EQ(MarrowbyProductOfMapId("MARROWBY:XX"), 0);
    EXPECT_EQ(MarrowbyProductOfMapId(ProductMapId(1)), 1);
}

// Longitudes count east of Greenwich, so the American places are negative. Latitude alone cannot
// decide: Oslo at 59.91 is close to Stockholm at 59.33, yet lies in no product.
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
        // A failed expectation does not end the loop, so the place goes into the message to tell
        // which rows failed.
        EXPECT_EQ(FindMarrowbyProductAt(c.Latitude, c.Longitude), c.Product) << c.Place;
    }
}

// Many rows pin an edge from both sides. Helsingborg at 12.70 east is in product 3, while
// Helsingor, 0.09 degrees farther west across the strait, is in none. Water near a coast can count
// as covered, as at -80.0 off Miami, but Bimini at -79.28 is outside. Moving an outline by a tenth
// of a degree can flip such a row.
TEST(OnlineProductsTest, CoverageTakesInCoastsIslandsAndBorderTowns) {
    struct TCase {
        const char* Place;
        double Latitude;
        double Longitude;
        int Product;
    };
    // The Canadian outline ends at 60 degrees north, so Whitehorse and Yellowknife lie in no product.
    const TCase cases[] = {
        {"New York", 40.71, -74.01, 1},
        {"Boston", 42.36, -71.06, 1},
        {"Miami", 25.76, -80.19, 1},
        {"Key West", 24.56, -81.78, 1},
        {"San Francisco", 37.77, -122.42, 1},
        {"Charleston", 32.78, -79.93, 1},
        {"Corpus Christi", 27.80, -97.40, 1},
        {"Portland ME", 43.66, -70.26, 1},
        {"Long Island", 40.79, -73.13, 1},
        {"Cape Hatteras", 35.25, -75.53, 1},
        {"Juneau", 58.30, -134.42, 1},
        {"Ketchikan", 55.34, -131.65, 1},
        {"Nantucket", 41.28, -70.10, 1},
        {"Seattle", 47.61, -122.33, 1},
        {"Buffalo", 42.89, -78.88, 1},
        {"El Paso", 31.76, -106.49, 1},
        {"San Diego", 32.72, -117.16, 1},
        {"Montreal", 45.50, -73.57, 2},
        {"Quebec City", 46.81, -71.21, 2},
        {"Halifax", 44.65, -63.57, 2},
        {"Fredericton", 45.96, -66.64, 2},
        {"Saint John", 45.27, -66.06, 2},
        {"Charlottetown", 46.24, -63.13, 2},
        {"St John's", 47.56, -52.71, 2},
        {"Victoria", 48.43, -123.37, 2},
        {"Nanaimo", 49.17, -123.94, 2},
        {"Churchill", 58.77, -94.17, 2},
        {"Vancouver", 49.28, -123.12, 2},
        {"Toronto", 43.65, -79.38, 2},
        {"Thunder Bay", 48.38, -89.25, 2},
        {"Prince Rupert", 54.31, -130.32, 2},
        {"Grand Manan", 44.70, -66.80, 2},
        {"Sable Island", 43.95, -59.90, 2},
        {"Sylt", 54.91, 8.31, 4},
        {"Ruegen", 54.43, 13.46, 4},
        {"Fehmarn", 54.46, 11.19, 4},
        {"Helgoland", 54.18, 7.89, 4},
        {"Usedom", 53.96, 14.05, 4},
        {"Konstanz", 47.663, 9.175, 4},
        {"Borkum", 53.59, 6.67, 4},
        {"Flensburg", 54.79, 9.43, 4},
        {"Aachen", 50.78, 6.08, 4},
        {"Visby", 57.64, 18.30, 3},
        {"Oeland", 56.67, 16.64, 3},
        {"Malmo", 55.60, 13.00, 3},
        {"Helsingborg", 56.05, 12.70, 3},
        {"Smygehuk", 55.34, 13.36, 3},
        {"Haparanda", 65.836, 24.137, 3},
        {"off Miami", 25.76, -80.0, 1},
        {"off the Golden Gate", 37.70, -122.75, 1},
        {"off Cape Cod", 41.8, -69.75, 1},
        {"off Galveston", 29.1, -94.7, 1},
        {"Lake Erie, US side", 41.8, -81.5, 1},
        {"off Halifax", 44.45, -63.35, 2},
        {"off Cape Race", 46.55, -53.0, 2},
        {"Point Pelee", 41.95, -82.52, 2},
        {"off Sylt", 54.9, 8.1, 4},
        {"off Arkona", 54.72, 13.45, 4},
        {"off Gothenburg", 57.6, 11.6, 3},
        {"off Gotland", 57.3, 18.0, 3},
        {"Whitehorse", 60.72, -135.06, 0},
        {"Yellowknife", 62.45, -114.37, 0},
        {"Iqaluit", 63.75, -68.50, 0},
        {"Havana", 23.13, -82.38, 0},
        {"Nassau", 25.06, -77.34, 0},
        {"Bimini", 25.73, -79.28, 0},
        {"Tijuana", 32.50, -117.03, 0},
        {"Copenhagen", 55.68, 12.57, 0},
        {"Helsingor", 56.03, 12.61, 0},
        {"Amsterdam", 52.37, 4.90, 0},
        {"Gdansk", 54.35, 18.65, 0},
        {"Helsinki", 60.17, 24.94, 0},
        {"Mariehamn", 60.10, 19.94, 0},
        {"Bornholm", 55.10, 14.90, 0},
        {"Sonderborg", 54.91, 9.79, 0},
        {"Rodby", 54.65, 11.35, 0},
        {"Gedser", 54.575, 11.93, 0},
        {"Szczecin", 53.43, 14.55, 0},
    };
    // The border between products 1 and 2 follows no parallel: Point Pelee at 41.95 gives 2, while
    // Boston, farther north at 42.36, gives 1.
    for (const TCase& c : cases) {
        EXPECT_EQ(FindMarrowbyProductAt(c.Latitude, c.Longitude), c.Product) << c.Place;
    }
}

}  // namespace
