#include "charts/cards/ui/card_copy.h"

#include <QDir>
#include <QFileInfo>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"

bool CopyChartCard(QWidget* parent, const QString& cardRoot, const QString& cacheFolder) {
    const THourglass hourglass;
    TProgressForm progress(parent);
    progress.setWindowTitle(Translate("SEL05050", "Building Cache"));
    // Listing a whole card takes a while of its own.
    progress.SetHeading(Translate("SEL05080", "Preparing to build cache."));
    progress.show();
    const QStringList files = FindFiles(cardRoot, "*", Search::Recursive);
    progress.SetMax(static_cast<int>(files.size()));
    return ReportErrors([&] {
        for (const QString& file : files) {
            const QString relative = file.mid(WithTrailingSlash(cardRoot).size());
            const QString target = WithTrailingSlash(cacheFolder) + relative;
            progress.SetHeading(Format(Translate("SEL05060", "%d of %d files processed"), progress.GetPosition(),
                                       static_cast<int>(files.size())));
            progress.SetMessage(relative);
            // Through a temporary file, so that a copy cut short is never taken for a whole one the next time.
            if (!QFileInfo::exists(target)) {
                try {
                    if (!QDir().mkpath(FolderOf(target))) throw EFileError(FolderOf(target));
                    CopyFileSafely(file, target);
                } catch (const std::exception&) {
                    throw EFileError(
                        Format(Translate("ChartCard.CopyFailed", "Could not copy %s to %s."), file, target));
                }
            }
            progress.StepIt();
        }
    });
}
