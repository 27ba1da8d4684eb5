#include "platform/services/AdsService.h"

#include "platform/GameObject.h"
#include "platform/services/DesktopAdsService.h"

namespace {
AdsServices::Factory& CurrentFactory() {
    static AdsServices::Factory factory;
    return factory;
}
}  // namespace

IAdsService* AdsServices::Create(GameObject& host) {
    if (CurrentFactory()) return CurrentFactory()(host);
    return host.AddComponent<DesktopAdsService>();
}

void AdsServices::SetFactory(Factory factory) { CurrentFactory() = std::move(factory); }
