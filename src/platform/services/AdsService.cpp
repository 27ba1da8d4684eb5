/*
 * Chooses which ads service a host object gets and answers input questions across the services
 * alive now. Services enter and leave the shared list through Register and Unregister, and the
 * queries walk it in order of registration.
 */
#include "platform/services/AdsService.h"

#include <algorithm>
#include <vector>

#include "platform/objects/GameObject.h"
#include "platform/services/DesktopAdsService.h"

namespace {
AdsServices::Factory& CurrentFactory() {
    static AdsServices::Factory factory;
    return factory;
}
std::vector<const IAdsService*>& Live() {
    // Never destroyed: services may unregister while the program's statics are going away.
    static auto* live = new std::vector<const IAdsService*>();
    return *live;
}
}  // namespace

IAdsService* AdsServices::Create(GameObject& host) {
    // An empty factory counts as none installed.
    if (CurrentFactory()) return CurrentFactory()(host);
    return host.AddComponent<DesktopAdsService>();
}

void AdsServices::SetFactory(Factory factory) { CurrentFactory() = std::move(factory); }

bool AdsServices::InputTaken() {
    for (const IAdsService* s : Live())
        if (s->TakesInput()) return true;
    return false;
}

// Asks TakesInput first, since a service may report its button's place even with no ad in front.
bool AdsServices::CloseControl(Rect& out) {
    for (const IAdsService* s : Live())
        if (s->TakesInput() && s->CloseControl(out)) return true;
    return false;
}

void AdsServices::Register(const IAdsService* service) {
    if (std::find(Live().begin(), Live().end(), service) == Live().end()) Live().push_back(service);
}

void AdsServices::Unregister(const IAdsService* service) { std::erase(Live(), service); }
