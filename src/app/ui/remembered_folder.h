#pragma once

#include "core/ui/file_dialogs.h"
#include "platform/settings.h"

// A command's file dialog opens where the user last chose a file for it, and in the documents folder the first time.

/// The folder that `last` holds, else the documents folder.
QString StartFolder(const TSetting<QString>& last);
/// Opens in the folder of `last`, whatever `request.Start` says, which then holds the folder of the chosen file.
std::optional<TChosenFile> ChooseFileToOpenFrom(const TSetting<QString>& last, QWidget* parent, TFileRequest request);
/// The same for many files: `last` holds the folder of the first.
QStringList ChooseFilesToOpenFrom(const TSetting<QString>& last, QWidget* parent, TFileRequest request);
