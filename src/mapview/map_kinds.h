#pragma once

#include <functional>
#include <memory>

#include "mapview/host/map_host.h"
#include "platform/extension_registry.h"

using TMapHostFactory = std::function<std::unique_ptr<TMapHost>()>;

/// The factory of a kind whose host needs no arguments.
template <class Host>
std::unique_ptr<TMapHost> MakeHost() {
    return std::make_unique<Host>();
}

/// Which host opens which map. `app/` fills it: `app.Get<TMapKinds>().Add({".000"}, MakeHost<TCvnS57Map>, title)`.
class TMapKinds {
public:
    using TTest = std::function<bool(const TMapSource&)>;

    /// Files by extension. A title gives the kind a filter in the file dialog.
    void Add(QStringList extensions, TMapHostFactory factory, QString title = {});
    /// A whole pseudo path such as "WORLDMAP:", in any case.
    void AddPseudoPath(const QString& path, TMapHostFactory factory);
    /// Whatever passes the test: a prefix, a collection, a kind of record. Later tests are asked first, and all before
    /// the extensions.
    void AddWhen(TTest test, TMapHostFactory factory);
    /// The raster window: every record, and every path that no other kind claims. `filters` names its formats.
    void SetFallback(TMapHostFactory factory, std::function<QStringList()> filters = {});

    /// Throws ECorvane when no kind takes the source.
    std::unique_ptr<TMapHost> CreateHost(const TMapSource& source) const;
    /// For the file dialog: all maps, each kind, all files.
    QStringList Filters() const;

private:
    std::vector<std::pair<TTest, TMapHostFactory>> tested_;
    TExtensionRegistry<TMapHostFactory> byExtension_;
    TMapHostFactory fallback_;
    std::function<QStringList()> fallbackFilters_;
};
