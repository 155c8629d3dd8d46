/*
 * Chooses the factory that makes the host for a map source, and builds the filter list of the file
 * dialog. CreateHost asks the tests, then the extensions, then the fallback, and the first match
 * wins.
 */
#include "mapview/map_kinds.h"

#include "core/translate.h"

void TMapKinds::Add(QStringList extensions, TMapHostFactory factory, QString title) {
    byExtension_.Add(std::move(extensions), std::move(factory), std::move(title));
}

void TMapKinds::AddPseudoPath(const QString& path, TMapHostFactory factory) {
    // The path is captured by value because the test is kept after this call returns.
    AddWhen([path](const TMapSource& source) { return source.Path.compare(path, Qt::CaseInsensitive) == 0; },
            std::move(factory));
}

void TMapKinds::AddWhen(TTest test, TMapHostFactory factory) {
    tested_.emplace(tested_.begin(), std::move(test), std::move(factory));
}

void TMapKinds::SetFallback(TMapHostFactory factory, std::function<QStringList()> filters) {
    fallback_ = std::move(factory);
    fallbackFilters_ = std::move(filters);
}

std::unique_ptr<TMapHost> TMapKinds::CreateHost(const TMapSource& source) const {
    for (const auto& [test, factory] : tested_) {
        if (test(source)) return factory();
    }
    // A source with a record skips the extensions, even when its path has a known one.
    if (const TMapHostFactory* factory = source.Record ? nullptr : byExtension_.Find(source.Path)) return (*factory)();
    if (fallback_) return fallback_();
    throw ECorvane("Unrecognized image file: " + source.Path);
}

QStringList TMapKinds::Filters() const {
    QStringList filters = (fallbackFilters_ ? fallbackFilters_() : QStringList()) + byExtension_.Filters();
    QStringList masks;
    // Keeps what follows the last opening bracket, less the final character: "Charts (*.abc
    // *.xyz)" gives "*.abc" and "*.xyz".
    for (const QString& filter : filters) masks += filter.section('(', -1).chopped(1).split(' ');
    masks.removeDuplicates();
    if (!masks.isEmpty()) filters.prepend(Translate("Map.AllMaps", "All maps") + " (" + masks.join(' ') + ')');
    return filters << Translate("Map.AllFiles", "All files") + " (*)";
}
