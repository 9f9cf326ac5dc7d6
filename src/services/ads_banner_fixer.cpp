/*
 * Recomputes an element's y each frame from oldY and the current banner height, so shifts do not
 * add up and hiding the banner restores oldY.
 */
#include "services/ads_banner_fixer.h"

#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "services/ads_manager.h"

void AdsBannerFixer::Update() {
    AdsManager* ads = AdsManager::instance.get();
    if (!rect_) rect_ = gameObject().GetComponent<wk::RectTransform>();
    wk::RectTransform* rect = rect_.get();
    if (!ads || !rect) return;
    if (center) coef = 2;
    if (ads->isBannerActive) {
        // With oldY -40 and height 50, y is -90, or -65 with center; topX ignores coef.
        if (!topX)
            rect->SetAnchoredPosition(
                {rect->anchoredPosition().x, oldY - ads->GetBannerYSize() / coef});
        else
            rect->SetOffsetMax({rect->offsetMax().x, oldY - ads->GetBannerYSize()});
    } else {
        if (!topX)
            rect->SetAnchoredPosition({rect->anchoredPosition().x, oldY});
        else
            rect->SetOffsetMax({rect->offsetMax().x, oldY});
    }
}

WK_COMPONENT(AdsBannerFixer)
