/*
 * Loads a map engine library at run time and puts typed methods in front of its C functions.
 * Loading checks the version, looks up each function by name, refuses a library that lacks a
 * needed one, and only then initialises the engine and keeps it. Each wrapper that reaches the
 * engine first makes sure the library is loaded, turns Qt texts into engine bytes where it has
 * any, and turns the engine's integer results into bool where only success matters. A list of
 * shared files, kept beside the function table, lets several opens of one ".ini" path use a single
 * handle, so opens and closes must be paired.
 */
#include "vector/vmi/vmi_library.h"

#include <map>

#include "core/translate.h"
#include "platform/component_library.h"
#include "platform/paths.h"
#include "platform/stored_text.h"
#include "platform/user_folders.h"

namespace {

/// Texts go to the engine in the Western code page; an empty one as null.
class TEngineText {
public:
    explicit TEngineText(const QString& text) : bytes_(ToAnsi(text)) {}
    // For arguments that may be left out, such as the lookup path or the parts of an address.
    const char* OrNull() const { return bytes_.isEmpty() ? nullptr : bytes_.constData(); }
    // For arguments that must be a string: an empty text arrives as "" and not as null.
    const char* Get() const { return bytes_.constData(); }

private:
    // Owns the converted bytes, so a pointer from either getter is good only while this object
    // lives. A temporary written inside a call's arguments lasts until that call returns.
    QByteArray bytes_;
};

}  // namespace

// The engine's functions as pointers, null until bound. decltype takes each type from the
// declaration in the API header without using the symbol, so the program links without the engine.
struct TVmiLibrary::TEntryPoints {
    decltype(&vmiVersion) Version = nullptr;
    decltype(&vmiInit) Init = nullptr;
    decltype(&vmiExit) Exit = nullptr;
    decltype(&vmiBeginSession) BeginSession = nullptr;
    decltype(&vmiEndSession) EndSession = nullptr;
    decltype(&vmiGetLastError) GetLastError = nullptr;
    decltype(&vmiOpenFile) OpenFile = nullptr;
    // The same exported name as OpenFile but without the leading session argument. Load fills one
    // of the two, never both; CloseFile has the same pair.
    int32_t (*OpenFileWithoutSession)(const char*, const char*, VmiWorldRect*) = nullptr;
    decltype(&vmiCloseFile) CloseFile = nullptr;
    int32_t (*CloseFileWithoutSession)(int32_t) = nullptr;
    decltype(&vmiRender) Render = nullptr;
    decltype(&vmiSetMapCB) SetMapCB = nullptr;
    decltype(&vmiSetLayerCB) SetLayerCB = nullptr;
    decltype(&vmiSetDefaultFont) SetDefaultFont = nullptr;
    decltype(&vmiSetLineNamesFont) SetLineNamesFont = nullptr;
    decltype(&vmiSetLabelsFont) SetLabelsFont = nullptr;
    decltype(&vmiSetCharset) SetCharset = nullptr;
    decltype(&vmiSetImageDir) SetImageDir = nullptr;
    decltype(&vmiGetInfo) GetInfo = nullptr;
    decltype(&vmiHasLookup) HasLookup = nullptr;
    decltype(&vmiLookupPoint) LookupPoint = nullptr;
    decltype(&vmiLookupLine) LookupLine = nullptr;
    decltype(&vmiFreeString) FreeString = nullptr;
    decltype(&seOpenFile) SeOpenFile = nullptr;
    decltype(&seCloseFile) SeCloseFile = nullptr;
    decltype(&seFindCity) SeFindCity = nullptr;
    decltype(&seFindRoad) SeFindRoad = nullptr;
    decltype(&seFreeString) SeFreeString = nullptr;
    decltype(&rmiGetInfo) RmiGetInfo = nullptr;
    decltype(&rmiGetImageRect) RmiGetImageRect = nullptr;
    decltype(&rmiMapImageToWorld) RmiMapImageToWorld = nullptr;
    decltype(&rmiMapWorldToImage) RmiMapWorldToImage = nullptr;
    decltype(&rmiRenderImage) RmiRenderImage = nullptr;

    // Tested before vmiInit runs. The labels font, the character set, the map description and the
    // rmi functions are not demanded: a library without them still loads, and their wrappers deal
    // with the gap when called.
    bool HasRequired() const {
        return Init && Exit && BeginSession && EndSession && GetLastError && (OpenFile || OpenFileWithoutSession) &&
               (CloseFile || CloseFileWithoutSession) && Render && SetMapCB && SetLayerCB && SetDefaultFont &&
               SetLineNamesFont && SetImageDir && HasLookup && LookupPoint && LookupLine && FreeString && SeOpenFile &&
               SeCloseFile && SeFindCity && SeFindRoad && SeFreeString;
    }
};

bool IsAcceptedVmiVersion(std::uint64_t version) {
    const std::uint64_t majorMinor = version >> 32;
    const std::uint64_t releaseBuild = version & 0xFFFFFFFFu;
    constexpr std::uint64_t oneNine = 1u << 16 | 9;
    constexpr std::uint64_t nineFifteen = 9u << 16 | 15;
    return majorMinor > oneNine || (majorMinor == oneNine && releaseBuild >= nineFifteen);
}

QString VmiErrorText(int code) {
    static const std::map<int, const char*> texts{
        {0, "No Error"},
        {101, "Kernel Init Failed"},
        {102, "Not Initialized"},
        {200, "Invalid Arguments"},
        {201, "Invalid VMI_SESSION Argument"},
        {202, "Invalid VMI_FILE Argument"},
        {203, "Could Not Open File"},
        {204, "File Is Already In Use"},
        {205, "File Has Invalid Edition Stamp"},
        {401, "SE_FILE Invalid"},
        {999, "General Error"},
    };
    // A code outside the table still gives a text: 7 becomes "7 - Unknown Error".
    const auto found = texts.find(code);
    return QString::number(code) + " - " + (found == texts.end() ? "Unknown Error" : found->second);
}

// Only notes the name, so creating the object neither loads anything nor fails when the engine is
// absent.
TVmiLibrary::TVmiLibrary(QString component) : component_(std::move(component)) {}

// Defined here, where TEntryPoints and TComponentLibrary are complete types, as the unique_ptr
// members need for deleting them.
TVmiLibrary::~TVmiLibrary() {
    Unload();
}

// Does nothing harmful when no library is loaded. Handles and sessions obtained earlier belong to
// the engine that goes away and must not be used after this.
void TVmiLibrary::Unload() {
    if (library_) {
        // vmiExit is code inside the library, so it has to run before the library is unloaded.
        if (entries_ && entries_->Exit) entries_->Exit();
        library_->Unload();
    }
    library_.reset();
    entries_.reset();
    // The stored handles mean nothing to a newly loaded engine; a kept entry would be handed out
    // by the next OpenFile of that path.
    sharedFiles_.clear();
}

// Once this returns, entries_ is set; before that it is null, so a wrapper must call this before
// it touches the table.
void TVmiLibrary::EnsureLoaded() {
    if (!library_) Load();
}

/// A refused library leaves nothing behind: the next call tries again from the start.
void TVmiLibrary::Load() {
    // Turns both loader failures into EVmi, so that callers meet one exception type for them. For
    // the component "vmi" the second message names plugins/libvmi.so under the program's folder.
    auto library = [&] {
        try {
            return std::make_unique<TComponentLibrary>(component_);
        } catch (const EComponentNotLoaded& error) {
            // There, but it does not load: the file and the system's reason follow.
            throw EVmi(Translate("F0300400", "VMI/GMF Support Library not found.") + "\n\n" + error.Message());
        } catch (const EMissingComponent&) {
            // Where the program looks for its own components.
            throw EVmi(GetExecutableFolder() + "plugins/lib" + component_ + ".so:\n\nVMI support library not found.");
        }
    }();
    auto entries = std::make_unique<TEntryPoints>();
    // Always throws, so the code after a call to it runs only for an accepted library. It is used
    // only before vmiInit, hence there is no vmiExit to call.
    const auto refuse = [&library](const QString& message) {
        library->Unload();
        throw EVmi(message);
    };
    library->BindOptional(entries->Version, "vmiVersion");
    // A library without vmiVersion counts as version 0 and is refused by the same test.
    const std::uint64_t version = entries->Version ? entries->Version() : 0;
    if (!IsAcceptedVmiVersion(version)) refuse(Translate("Vmi.BadVersion", "Invalid VMI Support Library Version."));

    library->BindOptional(entries->Init, "vmiInit");
    library->BindOptional(entries->Exit, "vmiExit");
    library->BindOptional(entries->BeginSession, "vmiBeginSession");
    library->BindOptional(entries->EndSession, "vmiEndSession");
    library->BindOptional(entries->GetLastError, "vmiGetLastError");
    library->BindOptional(entries->Render, "vmiRender");
    library->BindOptional(entries->SetMapCB, "vmiSetMapCB");
    library->BindOptional(entries->SetLayerCB, "vmiSetLayerCB");
    library->BindOptional(entries->SetDefaultFont, "vmiSetDefaultFont");
    library->BindOptional(entries->SetLineNamesFont, "vmiSetLineNamesFont");
    library->BindOptional(entries->SetLabelsFont, "vmiSetLabelsFont");
    library->BindOptional(entries->SetCharset, "vmiSetCharset");
    library->BindOptional(entries->SetImageDir, "vmiSetImageDir");
    library->BindOptional(entries->GetInfo, "vmiGetInfo");
    library->BindOptional(entries->HasLookup, "vmiHasLookup");
    library->BindOptional(entries->LookupPoint, "vmiLookupPoint");
    library->BindOptional(entries->LookupLine, "vmiLookupLine");
    library->BindOptional(entries->FreeString, "vmiFreeString");
    library->BindOptional(entries->SeOpenFile, "seOpenFile");
    library->BindOptional(entries->SeCloseFile, "seCloseFile");
    library->BindOptional(entries->SeFindCity, "seFindCity");
    library->BindOptional(entries->SeFindRoad, "seFindRoad");
    library->BindOptional(entries->SeFreeString, "seFreeString");
    library->BindOptional(entries->RmiGetInfo, "rmiGetInfo");
    library->BindOptional(entries->RmiGetImageRect, "rmiGetImageRect");
    library->BindOptional(entries->RmiMapImageToWorld, "rmiMapImageToWorld");
    library->BindOptional(entries->RmiMapWorldToImage, "rmiMapWorldToImage");
    library->BindOptional(entries->RmiRenderImage, "rmiRenderImage");
    // The raster engines came with the session as the first argument of these two.
    if (entries->RmiRenderImage) {
        // The name alone does not tell which form is exported, so the presence of rmiRenderImage
        // decides. With the wrong form the arguments would shift by one, and the session number
        // would be read as the path.
        library->BindOptional(entries->OpenFile, "vmiOpenFile");
        library->BindOptional(entries->CloseFile, "vmiCloseFile");
    } else {
        library->BindOptional(entries->OpenFileWithoutSession, "vmiOpenFile");
        library->BindOptional(entries->CloseFileWithoutSession, "vmiCloseFile");
    }
    if (!entries->HasRequired()) {
        refuse(Translate("F0300410", "Error opening VMI/GMF support library."));
    }
    // The members are set last: whatever throws above leaves library_ null, and IsLoaded stays
    // false.
    entries->Init();
    library_ = std::move(library);
    entries_ = std::move(entries);
}

// Gives the pointer back so that the caller can call it in the same expression. When it is null,
// the message starts with the wrapper's name, as in "VmiRender : Error opening VMI DLL".
template <class Function>
Function* TVmiLibrary::Need(Function* function, const char* wrapper) {
    if (!function) throw EVmi(QString(wrapper) + " : Error opening VMI DLL");
    return function;
}

int TVmiLibrary::BeginSession() {
    EnsureLoaded();
    return Need(entries_->BeginSession, "VmiBeginSession")();
}

bool TVmiLibrary::EndSession(int session) {
    EnsureLoaded();
    return Need(entries_->EndSession, "VmiEndSession")(session) != 0;
}

int TVmiLibrary::GetLastError() {
    EnsureLoaded();
    return Need(entries_->GetLastError, "VmiGetLastError")();
}

int TVmiLibrary::OpenFile(int session, const QString& path, const QString& lookupPath, VmiWorldRect* extent) {
    EnsureLoaded();
    for (TSharedFile& shared : sharedFiles_) {
        // Only ".ini" paths get into the list, so the extension needs no test here. An empty Path
        // marks a free slot; without the first condition an empty path would match it and return
        // its handle 0. Paths are compared as written, so two spellings of one file get separate
        // handles.
        if (!shared.Path.isEmpty() && shared.Path == path) {
            ++shared.Count;
            return shared.Handle;
        }
    }
    if (!entries_->OpenFile && !entries_->OpenFileWithoutSession) throw EVmi("VmiOpenFile : Error opening VMI DLL");
    const TEngineText name(path);
    const TEngineText lookup(lookupPath);
    const int handle = entries_->OpenFileWithoutSession
                           ? entries_->OpenFileWithoutSession(name.Get(), lookup.OrNull(), extent)
                           : entries_->OpenFile(session, name.Get(), lookup.OrNull(), extent);
    // A handle of 0 is a failed open and is not recorded, so the next open of the path asks the
    // engine again.
    if (handle == 0 || !HasExtension(path, ".ini")) return handle;
    const TSharedFile opened{handle, path, 1};
    // Slots freed by CloseFile are used again before the list grows.
    for (TSharedFile& shared : sharedFiles_) {
        if (shared.Path.isEmpty()) {
            shared = opened;
            return handle;
        }
    }
    sharedFiles_.push_back(opened);
    return handle;
}

// Two opens of one ".ini" path make the count 2: the first close lowers it to 1 and returns false
// with the file still open, the second reaches 0 and goes on to the engine. A handle that is not
// in the list goes straight to the engine.
bool TVmiLibrary::CloseFile(int session, int file) {
    EnsureLoaded();
    for (TSharedFile& shared : sharedFiles_) {
        if (shared.Handle != file) continue;
        if (--shared.Count > 0) return false;
        // Freed before the engine closes the file, so a later open of the path cannot receive the
        // closed handle, even if the engine reports failure.
        shared = {};
    }
    if (!entries_->CloseFile && !entries_->CloseFileWithoutSession) throw EVmi("VmiCloseFile : Error opening VMI DLL");
    return (entries_->CloseFileWithoutSession ? entries_->CloseFileWithoutSession(file)
                                              : entries_->CloseFile(session, file)) != 0;
}

bool TVmiLibrary::Render(int session, VmiCanvas& canvas, const VmiPixelRect& pixels, const VmiWorldRect& area,
                         int scale, double detailSize, double resolution) {
    EnsureLoaded();
    return Need(entries_->Render, "VmiRender")(session, &canvas, &pixels, &area, scale, detailSize, resolution) != 0;
}

bool TVmiLibrary::SetMapCB(int session, VmiMapCallback* callback, void* user) {
    EnsureLoaded();
    return Need(entries_->SetMapCB, "VmiSetMapCB")(session, callback, user) != 0;
}

bool TVmiLibrary::SetLayerCB(int session, VmiLayerCallback* callback, void* user) {
    EnsureLoaded();
    return Need(entries_->SetLayerCB, "VmiSetLayerCB")(session, callback, user) != 0;
}

void TVmiLibrary::SetDefaultFont(const QString& name, int points, int weight) {
    EnsureLoaded();
    Need(entries_->SetDefaultFont, "VmiSetDefaultFont")(TEngineText(name).Get(), points, weight);
}

void TVmiLibrary::SetLineNamesFont(const QString& name, int points, int weight) {
    EnsureLoaded();
    Need(entries_->SetLineNamesFont, "VmiSetLineNamesFont")(TEngineText(name).Get(), points, weight);
}

void TVmiLibrary::SetLabelsFont(const QString& name, int points, int weight) {
    EnsureLoaded();
    Need(entries_->SetLabelsFont, "VmiSetLabelseFont")(TEngineText(name).Get(), points, weight);
}

// Unlike the other setters, a missing engine function gives false here instead of an exception.
bool TVmiLibrary::SetCharset(int charset) {
    EnsureLoaded();
    return entries_->SetCharset && entries_->SetCharset(charset) != 0;
}

void TVmiLibrary::SetImageDir(const QString& folder) {
    EnsureLoaded();
    Need(entries_->SetImageDir, "VmiSetImageDir")(TEngineText(folder).Get());
}

// An engine without vmiGetInfo still loads, so this can throw EVmi where a null result would mean
// only that there is no description.
const VmiMapInfo* TVmiLibrary::GetInfo(int file) {
    EnsureLoaded();
    return Need(entries_->GetInfo, "VmiGetInfo")(file);
}

int TVmiLibrary::SeOpenFile(const QString& path) {
    EnsureLoaded();
    return Need(entries_->SeOpenFile, "SeOpenFile")(TEngineText(path).Get());
}

void TVmiLibrary::SeCloseFile(int search) {
    EnsureLoaded();
    Need(entries_->SeCloseFile, "SeCloseFile")(search);
}

namespace {

// Copies the text before giving it back, and gives it back through the function passed in, because
// the engine allocated it. Null means no result: it becomes an empty string and nothing is freed.
QString TakeEngineText(char* text, decltype(&seFreeString) free) {
    if (!text) return {};
    QString result = FromAnsi(QByteArray(text));
    free(text);
    return result;
}

}  // namespace

QString TVmiLibrary::SeFindCity(int search, const QString& city, const QString& state, const QString& country) {
    EnsureLoaded();
    auto* find = Need(entries_->SeFindCity, "SeFindCity");
    // Fetched before the search runs, so a missing free function throws before there is a text
    // that nobody could release.
    auto* free = Need(entries_->SeFreeString, "SeFreeString");
    const TEngineText c(city), s(state), n(country);
    return TakeEngineText(find(search, c.OrNull(), s.OrNull(), n.OrNull()), free);
}

QString TVmiLibrary::SeFindRoad(int search, const QString& street, const QString& district, const QString& city,
                                const QString& state, const QString& country) {
    EnsureLoaded();
    auto* find = Need(entries_->SeFindRoad, "SeFindRoad");
    auto* free = Need(entries_->SeFreeString, "SeFreeString");
    // Named objects keep the converted bytes alive during the search; parts left empty reach the
    // engine as null.
    const TEngineText r(street), d(district), c(city), s(state), n(country);
    return TakeEngineText(find(search, r.OrNull(), d.OrNull(), c.OrNull(), s.OrNull(), n.OrNull()), free);
}

const void* TVmiLibrary::RmiGetInfo(int file) {
    EnsureLoaded();
    return Need(entries_->RmiGetInfo, "rmiGetInfo")(file);
}

bool TVmiLibrary::RmiGetImageRect(int file, VmiPixelRect& rect) {
    EnsureLoaded();
    return Need(entries_->RmiGetImageRect, "RmiGetImageRect")(file, &rect) != 0;
}

bool TVmiLibrary::RmiMapImageToWorld(int file, const RmiPoint& image, RmiWorldPoint& world) {
    EnsureLoaded();
    return Need(entries_->RmiMapImageToWorld, "RmiMapImageToWorld")(file, &image, &world) != 0;
}

bool TVmiLibrary::RmiMapWorldToImage(int file, const RmiWorldPoint& world, RmiPoint& image) {
    EnsureLoaded();
    return Need(entries_->RmiMapWorldToImage, "RmiMapWorldToImage")(file, &world, &image) != 0;
}

bool TVmiLibrary::RmiRenderImage(int file, VmiCanvas& canvas, const VmiPixelRect& target, const VmiPixelRect& clip,
                                 bool whole) {
    EnsureLoaded();
    if (!entries_->RmiRenderImage) throw EVmi("RmiRenderImage");
    // The flag goes to the engine as -1 for true, not 1.
    return entries_->RmiRenderImage(file, &canvas, &target, &clip, whole ? -1 : 0) != 0;
}

// Created on the first call and destroyed at program end, which unloads the engine. The library
// itself is loaded only by the first wrapper that needs it.
TVmiLibrary& VmiLibrary() {
    static TVmiLibrary library("vmi");
    return library;
}

// A separate object with its own function table: sessions and file handles from one engine must
// not be passed to the other.
TVmiLibrary& Vmi2710Library() {
    static TVmiLibrary library("vmi2710");
    return library;
}
