/*
 * Runs one callback over a list of files and sorts its exceptions into stopping with a line,
 * stopping silently, or going on.
 */
#include "app/maps/map_imports.h"

#include "maplibrary/map_library.h"
#include "platform/errors.h"
#include "platform/paths.h"

QStringList ImportEachFile(const QStringList& files, const std::function<void(const QString& file)>& import) {
    QStringList failures;
    for (const QString& file : files) {
        try {
            import(file);
        } catch (const ECancelImport&) {
            failures << ECancelImport::Text();
            break;
        } catch (const ECancelled&) {
            break;
        } catch (const ECorvane& error) {
            // For "a/b.map", the message "Cannot read b.map" stays as it is, while "Bad header"
            // becomes "a/b.map: Bad header".
            failures << (error.Message().contains(FileNameOf(file)) ? "" : file + ": ") + error.Message();
        }
    }
    return failures;
}
