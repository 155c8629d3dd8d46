/*
 * Cleans map names one character at a time, either dropping a refused character or putting a
 * substitute in its place, with control characters told by their code.
 */
#include "handheld/pocketpc/map_names.h"

namespace {

bool IsControl(QChar c) {
    return c.unicode() < 32 || c.unicode() == 127;
}

QString Replaced(const QString& name, const QString& characters, QChar by, bool control) {
    QString result;
    for (const QChar c : name) {
        result.append((control && IsControl(c)) || characters.contains(c) ? by : c);
    }
    return result;
}

}  // namespace

QString CleanMapFileName(const QString& name) {
    QString kept;
    for (const QChar c : name) {
        if (IsControl(c) || QString("$*;?\\").contains(c)) continue;
        kept.append(QString("/:|").contains(c) ? QChar('_') : c);
    }
    return kept.trimmed();
}

// A cut at 31 characters can leave a blank at the end, so the result is trimmed once more and may
// be shorter than 31.
QString CleanMapFileName31(const QString& name) {
    const QString clean = CleanMapFileName(name);
    return clean.size() >= 32 ? clean.left(31).trimmed() : clean;
}

QString DashMapName(const QString& name) {
    return Replaced(name, "$*:;?\\|", '-', true);
}

QString CleanExportMapName(const QString& name) {
    return Replaced(name.trimmed(), "$*/:;?\\|", '_', true);
}
