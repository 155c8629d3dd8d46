#pragma once

#include <QLibrary>

#include <memory>

#include "platform/errors.h"

/// An outside component or one of its entry points is not there. The message names it.
struct EMissingComponent : ECorvane {
    using ECorvane::ECorvane;
};

/// A component that is there but does not load (a library it needs is missing, or it was built for another system).
/// Callers that do without a missing component do without this one too; the message names its file and the reason.
struct EComponentNotLoaded : EMissingComponent {
    EComponentNotLoaded(const QString& path, const QString& reason)
        : EMissingComponent(path + " : Error loading library\n" + reason), Path(path), Reason(reason) {}
    QString Path;
    QString Reason;
};

/// Adds a folder that is searched before `plugins` beside the executable and the system's libraries.
void AddComponentFolder(const QString& folder);

/// A shared library bound by name at run time. It stays loaded until the program ends, unless it is unloaded.
class TComponentLibrary {
public:
    /// Loads `lib<name>.so` or `<name>.so`, in whatever case. Throws EMissingComponent, or EComponentNotLoaded for a
    /// file that is there.
    explicit TComponentLibrary(const QString& name);

    /// Whether it could be loaded, without a word to the user.
    static bool IsAvailable(const QString& name);

    /// Sets `function` to the entry point. Throws EMissingComponent.
    template <class Function>
    void Bind(Function*& function, const char* entryPoint) {
        function = reinterpret_cast<Function*>(Resolve(entryPoint));
    }
    /// Sets `function` to the entry point, or to null when there is none.
    template <class Function>
    void BindOptional(Function*& function, const char* entryPoint) {
        function = reinterpret_cast<Function*>(library_.resolve(entryPoint));
    }
    /// For a library that was refused: its entry points must no longer be called.
    void Unload() { library_.unload(); }

private:
    QFunctionPointer Resolve(const char* entryPoint);

    QString name_;
    QLibrary library_;
};

/// A component that several users load and unload: the first load opens it, the last unload frees it. The caller
/// holds its own lock round both.
class TCountedComponent {
public:
    explicit TCountedComponent(QString name) : name_(std::move(name)) {}

    /// True when this call opened the library; one that finds it open only counts. Throws as TComponentLibrary does.
    bool Load();
    /// True when this was the last load and the library is now freed; its entry points must no longer be called.
    bool Unload();
    /// Null while it is not loaded.
    TComponentLibrary* Library() const { return library_.get(); }

private:
    QString name_;
    std::unique_ptr<TComponentLibrary> library_;
    int loads_ = 0;
};
