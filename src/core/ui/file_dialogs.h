#pragma once

#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

struct TFileRequest {
    QString Title;
    /// Each as "Text files (*.txt *.csv)". Masks match whatever the case.
    QStringList Filters;
    /// A folder, or a file whose name is offered.
    QString Start;
    int FilterIndex = 0;
    /// Optional: more choices, shown below the file list while the dialog runs. The caller keeps it.
    QWidget* Extra = nullptr;
    /// Optional: which of the files that the first filter lets through are listed, by what they hold. Folders always
    /// are; the other filters list all that they let through.
    std::function<bool(const QString& path)> Lists;
    /// Optional, for a save: the files that a save to the path writes beside it, which the user agrees to replace
    /// along with it.
    std::function<QStringList(const QString& path)> AlsoWrites;
    /// Optional, for a save: false when what the path names is opened to be added to rather than replaced, so that
    /// choosing a file that is there asks nothing yet.
    std::function<bool(const QString& path)> Replaces;
};

struct TChosenFile {
    QString Path;
    int FilterIndex = 0;
};

std::optional<TChosenFile> ChooseFileToOpen(QWidget* parent, const TFileRequest& request);
/// Empty when cancelled.
QStringList ChooseFilesToOpen(QWidget* parent, const TFileRequest& request);
/// A name without an extension gets the first one of the chosen filter, and the user confirms replacing a file of the
/// final name. Nothing is written or deleted.
std::optional<TChosenFile> ChooseFileToSave(QWidget* parent, const TFileRequest& request);
/// A file that is there, or a new one in a folder that is, once the user agrees to its making (without asking when
/// `askToCreate` is off, for a file that a later save makes). Nothing is written.
std::optional<TChosenFile> ChooseFileToOpenOrCreate(QWidget* parent, const TFileRequest& request,
                                                    bool askToCreate = true);
/// Asks only when the file exists.
bool ConfirmReplacingFile(const QString& path);
/// Asks once about those of the files that exist; only when one does.
bool ConfirmReplacingFiles(const QStringList& paths);
