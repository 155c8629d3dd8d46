#pragma once

#include <QLibrary>

#include "platform/errors.h"

/// An outside component or one of its entry points is not there. The message names it.
struct EMissingComponent : ECorvane {
    using ECorvane::ECorvane;
};

/// Adds a folder that is searched before `plugins` beside the executable and the system's libraries.
void AddComponentFolder(const QString& folder);

/// A shared library bound by name at run time. It stays loaded until the program ends.
class TComponentLibrary {
public:
    /// Loads `lib<name>.so` or `<name>.so`, in whatever case. Throws EMissingComponent.
    explicit TComponentLibrary(const QString& name);

    /// Whether it could be loaded, without a word to the user.
    static bool IsAvailable(const QString& name);

    /// Sets `function` to the entry point. Throws EMissingComponent.
    template <class Function>
    void Bind(Function*& function, const char* entryPoint) {
        function = reinterpret_cast<Function*>(Resolve(entryPoint));
    }

private:
    QFunctionPointer Resolve(const char* entryPoint);

    QString name_;
    QLibrary library_;
};
