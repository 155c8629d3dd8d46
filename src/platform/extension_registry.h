#pragma once

#include <QStringList>

#include <vector>

#include "platform/paths.h"

/// What handles which kind of file: the shape of the registries of map kinds, raster readers, record loaders and
/// import and export formats. `app/` fills them, so their users know no format.
template <class Handler>
class TExtensionRegistry {
public:
    struct TEntry {
        /// Each with its dot.
        QStringList Extensions;
        Handler Handle;
        /// What a file dialog calls the kind; without one it has no filter line of its own.
        QString Title;
    };

    void Add(QStringList extensions, Handler handler, QString title = {}) {
        entries_.push_back({std::move(extensions), std::move(handler), std::move(title)});
    }

    const std::vector<TEntry>& Entries() const { return entries_; }

    /// Every handler of the path's extension, in the order added.
    std::vector<const Handler*> FindAll(const QString& path) const {
        std::vector<const Handler*> found;
        const QString extension = ExtensionOf(path);
        for (const TEntry& entry : entries_) {
            if (entry.Extensions.contains(extension, Qt::CaseInsensitive)) found.push_back(&entry.Handle);
        }
        return found;
    }

    const Handler* Find(const QString& path) const {
        const auto found = FindAll(path);
        return found.empty() ? nullptr : found.front();
    }

    /// "*.kap;*.tif", for searches.
    QString Masks() const {
        QStringList masks;
        for (const TEntry& entry : entries_) {
            for (const QString& extension : entry.Extensions) masks << '*' + extension;
        }
        return masks.join(';');
    }

    /// "Title (*.a *.b)" for each entry that has a title, for file dialogs.
    QStringList Filters() const {
        QStringList filters;
        for (const TEntry& entry : entries_) {
            if (!entry.Title.isEmpty()) filters << entry.Title + " (*" + entry.Extensions.join(" *").toLower() + ')';
        }
        return filters;
    }

private:
    std::vector<TEntry> entries_;
};
