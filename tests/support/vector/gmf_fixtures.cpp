/*
 * Supplies the vector-engine tests with a small map as tab-separated text, whose name and extra
 * lines the caller may choose, and with the component folder of engine doubles that lies beside
 * the test program.
 */
#include "support/vector/gmf_fixtures.h"

#include <QCoreApplication>

#include "platform/component_library.h"
#include "support/test_support.h"

QString WriteGmfMap(const QString& name, const QString& extra) {
    const QString text =
        "GMF\n"
        "extent\t10\t51\t50\t11\n" +
        extra +
        "layer\t\\USA\\Park\\National\t0x00C000\n"
        "area\t50.2\t10.2\t50.8\t10.2\t50.8\t10.8\t50.2\t10.8\n"
        "layer\t\\USA\\Roads\\Local Roads\t0xAA0000\n"
        "line\t50.5\t10\t50.5\t11\n"
        "layer\t\\USA\\Water\\Major\t0xE7BA94\n"
        "point\t50.9\t10.1\n";
    return WriteHomeFile(name, text.toUtf8());
}

void UseVmiDoubles() {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
}
