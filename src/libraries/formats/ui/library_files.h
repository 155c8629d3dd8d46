#pragma once

#include "libraries/formats/data_formats.h"
#include "libraries/formats/import_records.h"
#include "libraries/libraries.h"

/// Says what an import brought in and where it went, in a box over the owner's window that waits for nobody.
void ShowImportReport(QWidget* owner, const QStringList& lines);

/// The import, export and print commands of the three libraries. `owner` is the window that gave the command.
class TLibraryFiles {
public:
    TLibraryFiles(const TLibraries& libraries, TDataFormats formats)
        : libraries_(libraries), formats_(std::move(formats)) {}

    const TDataFormats& Formats() const { return formats_; }

    /// How a file of a format with an exchange window comes in: read whole, or through that window.
    enum class Via { Reader, Exchange };

    /// Through the exchange window, where a format has one.
    void ChooseAndImport(QWidget* owner, DataKinds kinds);
    /// A file that fails is reported and changes nothing, and the others go on; Cancel ends them all.
    void Import(QWidget* owner, const QStringList& paths, DataKinds kinds, Via via = Via::Reader);

    /// A format with an exchange window opens it on the chosen file, and the user picks what goes over.
    /// `listed` are those of the current folder. With some of them selected, the user says which to export.
    void ExportWaypoints(QWidget* owner, const std::vector<TCvnWP*>& listed, const std::vector<TCvnWP*>& selected);
    /// Routes or tracks, not both. A window that names its save dialog itself gives `title`.
    void ExportLines(QWidget* owner, const TDataSelection& lines, const QString& title = {});

    void PrintWaypointTable(QWidget* owner, const std::vector<TCvnWP*>& listed);
    /// A table for each route or track. A window that names its print dialog itself gives `title`.
    void PrintLines(QWidget* owner, const TDataSelection& lines, const QString& title = {});

private:
    struct TTarget {
        QString Path;
        const TDataFormat& Format;
    };

    struct TFileImport {
        std::vector<TImportedItems> Items;
        /// The lines of the report that tell what was left out, and why.
        QStringList LeftOut;
    };
    /// Nothing for a file that went through its exchange window.
    TFileImport ImportFile(const TReadRequest& request, Via via);
    /// An empty `title` is that of the kind.
    TTarget ChooseTarget(QWidget* owner, DataKind kind, const QString& name, const TDataFormat* offered = nullptr,
                         const QString& title = {});

    TLibraries libraries_;
    TDataFormats formats_;
    QString lastFolder_;
};
