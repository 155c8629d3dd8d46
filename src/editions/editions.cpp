#include "editions/editions.h"

#include "editions/brindmap_profile.h"
#include "editions/corvane_profile.h"
#include "editions/pelworth_profile.h"
#include "editions/plotwise_profile.h"
#include "editions/splash_pictures.h"
#include "editions/uk_profile.h"
#include "platform/paths.h"

namespace {

struct TEdition {
    const char* Switch;
    /// Without an extension.
    const char* Executable;
    std::unique_ptr<TAppProfile> (*Create)();
};

template <class Profile>
std::unique_ptr<TAppProfile> Create() {
    return std::make_unique<Profile>();
}

/// In the order in which the executable's name is compared.
constexpr TEdition Editions[] = {
    {"/AppUK", "CorvaneUK", Create<TAppProfileUK>},
    {"/AppBrontalPlotwise", "Plotwise", Create<TAppProfileBrontalPlotwise>},
    {"/AppBrindmap", "Brindmap", Create<TAppProfileBrindmap>},
    {"/AppSelvarinPelworth", "Pelworth", Create<TAppProfileSelvarinPW2>},
    {"/AppCorvane", "Corvane45", Create<TAppProfileCorvane>},
};

const TEdition* FindEdition(const char* TEdition::*field, const QString& text) {
    for (const TEdition& edition : Editions) {
        if (text.compare(edition.*field, Qt::CaseInsensitive) == 0) return &edition;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<TAppProfile> CreateAppProfile(const QStringList& arguments) {
    RegisterEditionSplashPictures();
    for (const QString& argument : arguments.mid(1)) {
        if (const TEdition* edition = FindEdition(&TEdition::Switch, argument)) return edition->Create();
    }
    const TEdition* edition = FindEdition(&TEdition::Executable, BaseNameOf(arguments.value(0)));
    return edition ? edition->Create() : Create<TAppProfileCorvane>();
}
