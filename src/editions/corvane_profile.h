#pragma once

#include "core/profile/app_profile.h"

/// The default edition: Tidelane, the marine product, or else Orbisca.
class TAppProfileCorvane : public TAppProfile {
public:
    TAppProfileCorvane();

    QString GetServiceKey() const override;
    int GetSecondServiceAppId() const override;
    QString GetSecondServiceKey() const override;
};

/// Read once, at start-up.
inline const TSetting<bool> RunAsTidelane{"Install", "TidelaneMode", true};
