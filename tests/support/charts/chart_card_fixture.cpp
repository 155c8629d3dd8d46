/*
 * Puts the double's folder on the component search path, reads its draw counter through an
 * optional export, and writes text files that it accepts as charts.
 */
#include "support/charts/chart_card_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "charts/cards/chart_card_library.h"
#include "platform/component_library.h"

bool UseChartCardDouble() {
    AddComponentFolder(QCoreApplication::applicationDirPath() + "/doubles");
    return TComponentLibrary::IsAvailable(ChartCardComponent);
}

int ChartCardRenderCount() {
    TComponentLibrary library(ChartCardComponent);
    std::int32_t (*count)() = nullptr;
    // The export exists only in the double, hence the optional binding and the -1 when it is
    // missing.
    library.BindOptional(count, "CvnSv2DoubleRenderCount");
    return count ? count() : -1;
}

QString WriteChartCard(const QString& path, const QStringList& lines, int size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray contents = "CVN-SV2-DOUBLE\n" + lines.join('\n').toUtf8() + '\n';
    // Sizes count UTF-8 bytes. Contents longer than `size` are cut at the write, which can drop
    // lines.
    if (contents.size() < size) contents += QByteArray(size - contents.size(), ' ');
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents.left(std::max<qsizetype>(size, 0))) < 0) return {};
    return path;
}
