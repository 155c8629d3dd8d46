/*
 * Cuts the text of header records into items and numbers, and reports text that is no number as
 * EBadData quoting it.
 */
#include "raster/bsb/chart_text.h"

#include <QRegularExpression>

#include "core/translate.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/numbers.h"

namespace {

EBadData NotANumber(const QString& text) {
    return EBadData(Format(Translate("Chart.BadNumber", "The chart's header has \"%s\" in place of a number."), text));
}

}  // namespace

std::vector<THeaderItem> SplitHeaderItems(const QString& body) {
    // A comma separates items only when a key and "=" follow before the next comma, so "NA=Cove,
    // North,RA=640,480" gives two items.
    static const QRegularExpression BeforeKey(",[^,=]*(?=[A-Za-z0-9]{2}=)");
    constexpr int KeySize = 2;
    std::vector<THeaderItem> items;
    for (const QString& item : body.trimmed().split(BeforeKey)) {
        const QString value = item.mid(KeySize + 1).trimmed();
        // A value that is not empty proves the item long enough for the index.
        if (!value.isEmpty() && item[KeySize] == '=') items.push_back({item.left(KeySize).toUpper(), value});
    }
    return items;
}

int RequireInteger(const QString& text) {
    if (const auto number = ParseInt(text)) return *number;
    throw NotANumber(text);
}

double RequireNumber(const QString& text) {
    if (const auto number = ParseDouble(text)) return *number;
    throw NotANumber(text);
}

QSize ParseRasterSize(const QString& text) {
    const QStringList numbers = text.split(text.contains(',') ? ',' : ' ', Qt::SkipEmptyParts);
    if (numbers.size() != 2 && numbers.size() != 4) throw NotANumber(text);
    // The size comes last: "0,0,640,480" gives 640 by 480.
    return {RequireInteger(numbers[numbers.size() - 2]), RequireInteger(numbers.back())};
}
