#include "receivers/common/text_link.h"

#include <gtest/gtest.h>

TEST(RouteNameSentences, SplitTheNamesAndNumberTheSentences) {
    const struct {
        std::vector<QByteArray> Names;
        bool EvenEmpty;
        std::vector<QByteArray> Sentences;
    } cases[] = {
        {{"A", "B", "C"}, false, {"$GPRTE,2,1,C,07,A,B", "$GPRTE,2,2,C,07,C"}},
        {{"A", "B"}, true, {"$GPRTE,1,1,C,07,A,B"}},
        // Receivers differ over an empty route: one sentence that counts none, or nothing at all.
        {{}, true, {"$GPRTE,0,1,C,07"}},
        {{}, false, {}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(RouteNameSentences("$GPRTE", "C,07", each.Names, 2, each.EvenEmpty), each.Sentences)
            << each.Names.size() << " names";
    }
}
