/*
 * Finds shared libraries by name and binds them at run time. A name is first turned into a path by
 * searching a list of folders guarded by a mutex, and then loaded; a failure becomes one of two
 * exceptions. A counter on top lets several users share one loaded library.
 */
#include "platform/component_library.h"

#include <QFileInfo>

#include <mutex>

#include "platform/paths.h"
#include "platform/user_folders.h"

namespace {

std::mutex FoldersMutex;
QStringList AddedFolders;

QString Locate(const QString& name) {
    const std::scoped_lock lock(FoldersMutex);
    for (const QString& folder : AddedFolders + QStringList{GetExecutableFolder() + "plugins/"}) {
        // A folder that has gone, or was never made, would be searched name by name from the root in every case.
        if (!QFileInfo(folder).isDir()) continue;
        for (const char* prefix : {"lib", ""}) {
            if (const auto path = FindPath(folder + prefix + name + ".so")) return *path;
        }
    }
    // A bare name leaves the search to the system's loader, which knows its own folders.
    return name;
}

}  // namespace

void AddComponentFolder(const QString& folder) {
    const std::scoped_lock lock(FoldersMutex);
    // The newest folder is searched first. Adding B to A, B gives B, A, because the first of two
    // equal entries is kept.
    AddedFolders.prepend(WithTrailingSlash(folder));
    AddedFolders.removeDuplicates();
}

TComponentLibrary::TComponentLibrary(const QString& name) : name_(name), library_(Locate(name)) {
    if (library_.load()) return;
    const QString path = library_.fileName();
    // An absolute path to a real file means that the component was found but refused; otherwise it
    // counts as missing.
    if (QFileInfo(path).isAbsolute() && QFileInfo(path).isFile())
        throw EComponentNotLoaded(path, library_.errorString());
    throw EMissingComponent(QString("The component \"%1\" is not installed.").arg(name));
}

bool TComponentLibrary::IsAvailable(const QString& name) {
    return QLibrary(Locate(name)).load();
}

QFunctionPointer TComponentLibrary::Resolve(const char* entryPoint) {
    const QFunctionPointer function = library_.resolve(entryPoint);
    if (!function) {
        throw EMissingComponent(QString("The component \"%1\" has no entry point \"%2\".").arg(name_, entryPoint));
    }
    return function;
}

bool TCountedComponent::Load() {
    if (library_) {
        ++loads_;
        return false;
    }
    // If this throws, the pointer stays null and the count 0, so a later call tries again.
    library_ = std::make_unique<TComponentLibrary>(name_);
    loads_ = 1;
    return true;
}

bool TCountedComponent::Unload() {
    if (!library_) return false;
    if (loads_ > 0) --loads_;
    if (loads_ > 0) return false;
    library_.reset();
    return true;
}
