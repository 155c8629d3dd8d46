/*
 * Turns a text table of layer paths into a sorted list of colours and looks paths up in it.
 * Loading parses the lines, sorts them and then fills unset colours from ancestor paths, so a
 * lookup is one binary search with no walk up the tree. The shared table stays empty if its
 * resource cannot be opened.
 */
#include "vector/vmi/vmi_colors.h"

#include <QFile>

#include <algorithm>

#include "core/text/csv.h"

namespace {

// Red goes into the lowest byte: "255,128,0" gives 255 + 128 * 256 = 33023. An empty or malformed
// field gives -1.
int ReadColor(const QString& field) {
    const QStringList parts = field.split(',');
    if (parts.size() != 3) return -1;
    int color = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = parts[i].trimmed().toInt(&ok);
        if (!ok) return -1;
        color += value << (8 * i);
    }
    return color;
}

bool LessCaseBlind(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

}  // namespace

void TVmiColorList::LoadFromText(const QString& text) {
    entries_.clear();
    for (const QString& line : text.split('\n')) {
        const QStringList fields = SplitCsvLine(QString(line).remove('\r'));
        if (fields.isEmpty()) continue;
        QString path = fields[0];
        if (!path.isEmpty() && !path.startsWith('\\')) path.prepend('\\');
        TVmiLayerColors colors;
        colors.fill(-1);
        if (fields.size() == 6) {
            for (int i = 0; i < 5; ++i) colors[i] = ReadColor(fields[i + 1]);
        }
        entries_.emplace_back(path, colors);
    }
    // FindColor's binary search needs this order, which also puts an ancestor before its
    // descendants.
    std::ranges::stable_sort(entries_, LessCaseBlind, [](const auto& entry) { return entry.first; });
    // Going back from an entry meets its nearest ancestor first; a colour still at -1 after that
    // stays open to a farther one.
    for (std::size_t i = entries_.size(); i-- > 1;) {
        auto& [path, colors] = entries_[i];
        for (std::size_t j = i; j-- > 0;) {
            const auto& [ancestor, inherited] = entries_[j];
            if (!path.startsWith(ancestor + '\\')) continue;
            for (int c = 0; c < 5; ++c) {
                if (colors[c] == -1) colors[c] = inherited[c];
            }
        }
    }
}

const TVmiLayerColors* TVmiColorList::FindColor(const QString& path) const {
    const auto found = std::ranges::lower_bound(entries_, path, LessCaseBlind, [](const auto& e) { return e.first; });
    if (found == entries_.end() || found->first.compare(path, Qt::CaseInsensitive) != 0) return nullptr;
    return &found->second;
}

const TVmiColorList& VmiColorList() {
    static const TVmiColorList list = [] {
        TVmiColorList table;
        QFile file(":/vmi/layer_colors.csv");
        if (file.open(QIODevice::ReadOnly)) table.LoadFromText(QString::fromLatin1(file.readAll()));
        return table;
    }();
    return list;
}
