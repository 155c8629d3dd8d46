#include "charts/cards/ui/card_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/translate.h"
#include "core/ui/cursor_stack.h"
#include "core/ui/message_box.h"
#include "core/ui/progress_form.h"
#include "platform/errors.h"
#include "platform/format.h"
#include "platform/paths.h"

bool CopyChartCard(QWidget* parent, const QString& cardRoot, const QString& cacheFolder) {
    const THourglass hourglass;
    const QStringList files = FindFiles(cardRoot, "*", Search::Recursive);
    TProgressForm progress(parent);
    progress.SetHeading(Translate("ChartCard.Copying", "Copying the chart card to the hard drive..."));
    progress.SetMax(static_cast<int>(files.size()));
    progress.show();
    return ReportErrors([&] {
        for (const QString& file : files) {
            const QString relative = file.mid(WithTrailingSlash(cardRoot).size());
            const QString target = WithTrailingSlash(cacheFolder) + relative;
            progress.SetMessage(relative);
            if (!QFileInfo::exists(target)) {
                QDir().mkpath(FolderOf(target));
                if (!QFile::copy(file, target)) {
                    throw EFileError(
                        Format(Translate("ChartCard.CopyFailed", "Could not copy %s to %s."), file, target));
                }
            }
            progress.StepIt();
        }
    });
}
