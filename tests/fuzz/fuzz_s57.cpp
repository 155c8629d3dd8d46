#include "charts/drawing/enc_chart.h"
#include "charts/engine/s57.h"
#include "charts/s57/s57_dictionary.h"
#include "fuzz/fuzz_target.h"
#include "support/charts/enc_views.h"
#include "support/charts/s57_builder.h"

// An S-57 cell with two updates beside it, split at "--8<--": added to the chart collection as the user adds it,
// drawn over its middle, queried there, and stored and restored with the collection. A fourth part is a stored
// collection, as a map record of the library holds it.
CVN_FUZZ_TARGET(s57) {
    const QByteArrayList parts = FuzzParts(data, 4);
    FuzzRefusable([&] {
        TS57 stored;
        stored.CollectionFromString(parts[3]);
        stored.Extent();
        stored.CollectionDescription();
        stored.ChartNameAt({47.27, -122.42});
    });
    const QString cell = FuzzFile(parts[0], "XX5TEST1.000");
    FuzzCompanion(parts[1], "XX5TEST1.001");
    FuzzCompanion(parts[2], "XX5TEST1.002");
    TS57 engine;
    FuzzRefusable([&] {
        if (!engine.AddChartFile(cell, true)) return;
        const std::optional<TLatLongBox> extent = engine.Extent();
        FuzzExpect(extent.has_value(), "a collection with a chart has an extent");
        const TLatLong middle{(extent->North + extent->South) / 2, (extent->East + extent->West) / 2};
        const TCvnVectorMapping mapping = EncMapping(middle, 20'000, {160, 120});
        RenderEnc(engine, mapping);
        engine.QueryObjectsAt(mapping, middle);
        engine.DepthAt(middle);
        engine.ChartNameAt(middle);

        TS57 restored;
        restored.CollectionFromString(engine.CollectionToString());
        FuzzExpect(restored.Charts().size() == engine.Charts().size(), "a stored collection keeps its charts");
    });
}

CVN_FUZZ_SEEDS(s57) {
    using enum S57Class;
    using enum S57Attr;
    const QByteArray cell = TS57Builder{.Scale = 10'000}
                                .AddSquare(1, DEPARE, 40, 40, 20, {{DRVAL1, "3"}, {DRVAL2, "5"}})
                                .AddSquare(2, LNDARE, 40, 60, 10)
                                .AddPoint(3, BOYLAT, 45, 45, {{COLOUR, "3"}, {BOYSHP, "2"}, {OBJNAM, "Two"}})
                                .Bytes();
    TS57Builder update{.Update = 1};
    update.Add({FeatureId(3, S57Modify, BOYLAT), Attributes({{COLOUR, "4"}})});
    update.Add({FeatureId(2, S57Delete, LNDARE)});
    return {cell, cell + "\n--8<--\n" + update.Bytes()};
}
