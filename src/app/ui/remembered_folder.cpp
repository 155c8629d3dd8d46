/*
 * Wraps the file dialogs so that each starts in the folder held by a setting and, after a choice,
 * writes the new folder back to it.
 */
#include "app/ui/remembered_folder.h"

#include "platform/paths.h"
#include "platform/user_folders.h"

QString StartFolder(const TSetting<QString>& last) {
    return last.Get().isEmpty() ? GetMyDocumentsFolder() : last.Get();
}

std::optional<TChosenFile> ChooseFileToOpenFrom(const TSetting<QString>& last, QWidget* parent, TFileRequest request) {
    request.Start = StartFolder(last);
    std::optional<TChosenFile> file = ChooseFileToOpen(parent, request);
    // A cancelled dialog returns nothing, and the remembered folder must then survive.
    if (file) last.Set(FolderOf(file->Path));
    return file;
}

QStringList ChooseFilesToOpenFrom(const TSetting<QString>& last, QWidget* parent, TFileRequest request) {
    request.Start = StartFolder(last);
    QStringList files = ChooseFilesToOpen(parent, request);
    // The check also guards front(), which needs a list that is not empty.
    if (!files.isEmpty()) last.Set(FolderOf(files.front()));
    return files;
}
