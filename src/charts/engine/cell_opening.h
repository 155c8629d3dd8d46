#pragma once

#include "charts/s57/s57_file.h"
#include "platform/settings.h"

/// Reads a cell with its updates merged, by way of the cache, and hands it to `open`. Meanwhile, with `noteOpening`,
/// the settings name the cell, so that the next start knows which one ended the program. A file that is no plain S-57
/// cell, or is listed as failed, is passed over without a call.
void OpenMergedCell(const QString& fileName, bool searchUpdateFiles, const std::function<void(const TS57File&)>& open,
                    bool noteOpening = true);

bool IsPlainS57File(const QString& fileName);

QString EncCacheFolder();
QString EncCacheFileName(const QString& cellPath);
/// Deletes only what is named as the cache names it.
void ClearEncCache();

/// The value "Opening" of this key names the cell that is being opened.
Settings EncSettingsKey();
/// Its values name the cells that are not to be opened.
Settings EncErrorFilesKey();
bool IsErrorFile(const QString& fileName);
void AddErrorFile(const QString& fileName);

/// The update files anywhere below a folder, which is searched only once.
class TS57UpdateList {
public:
    void SetRoot(const QString& folder);
    QStringList FindUpdates(const QString& cellFileName);

private:
    QString root_;
    std::optional<QStringList> files_;
};
