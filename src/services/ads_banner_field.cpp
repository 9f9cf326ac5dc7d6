/*
 * Rewrites the lower edge of its RectTransform each frame from the banner's state, leaving x as it
 * is.
 */
#include "services/ads_banner_field.h"

#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "services/ads_manager.h"

void AdsBannerField::Update() {
    AdsManager* ads = AdsManager::instance.get();
    auto* rect = gameObject().GetComponent<wk::RectTransform>();
    if (!ads || !rect) return;
    // A banner height of 50 gives -15 - 50 = -65.
    const float y = ads->isBannerActive ? -kMargin - ads->GetBannerYSize() : 0.f;
    rect->SetOffsetMin({rect->offsetMin().x, y});
}

WK_COMPONENT(AdsBannerField)
