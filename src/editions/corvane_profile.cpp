#include "editions/corvane_profile.h"

namespace {

constexpr int OrbiscaAppId = 5000;
constexpr int TidelaneAppId = 5050;

// An installation replaces these with the keys that its exchange service knows.
const TSetting<QString> OrbiscaServiceKey{"Online", "ServiceKey", "ef346f1ff7892cd11a598fee01dcc96aea0c3de6"};
const TSetting<QString> TidelaneServiceKey{"Online", "MarineServiceKey", "0fd3bbe89de55da400c7a83d8a03d5898c649a9f"};

QString KeyText(const TSetting<QString>& key) {
    return key.Get().trimmed().toLower();
}

}  // namespace

TAppProfileCorvane::TAppProfileCorvane() {
    StartInTidelaneMode = RunAsTidelane.Get();
    serviceAppId_ = IsTidelane() ? TidelaneAppId : OrbiscaAppId;
}

QString TAppProfileCorvane::GetServiceKey() const {
    return KeyText(IsTidelane() ? TidelaneServiceKey : OrbiscaServiceKey);
}

int TAppProfileCorvane::GetSecondServiceAppId() const {
    return IsTidelane() ? OrbiscaAppId : 0;
}

QString TAppProfileCorvane::GetSecondServiceKey() const {
    return IsTidelane() ? KeyText(OrbiscaServiceKey) : QString();
}
