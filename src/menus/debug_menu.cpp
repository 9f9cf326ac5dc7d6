/*
 * Carries out the debug screen's buttons by handing each one to the progress store, the ads
 * manager or another screen's object. The manager and menu registry are looked up at each press,
 * and a press does nothing when its target is absent.
 */
#include "menus/debug_menu.h"

#include "flow/progress.h"
#include "menus/menu_manager.h"
#include "platform/ui/fade_group.h"
#include "services/ads_manager.h"

void DebugMenu::Describe(wk::TypeBuilder<DebugMenu>& t) {
    DescribeMenu(t);
    t.Setting("fps", &DebugMenu::fps)
        .Op("BT_Ads", &DebugMenu::BT_Ads)
        .Op("BT_FPS", &DebugMenu::BT_FPS)
        .Op("BT_DisableMenu", &DebugMenu::BT_DisableMenu)
        .Op("BT_OpenLevels", &DebugMenu::BT_OpenLevels)
        .Op("BT_ClearProgress", &DebugMenu::BT_ClearProgress)
        .Op("BT_Close", &DebugMenu::BT_Close);
}

void DebugMenu::Awake() {
    Menu::Awake();
    // Deactivating this screen would hide its children too, so the display has to leave it. The
    // fps handle still reaches it afterwards.
    if (wk::GameObject* display = fps.get())
        if (wk::GameObject* above = gameObject().parent()) display->SetParent(above, false);
}

void DebugMenu::BT_Ads() {
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowTestAds();
}

void DebugMenu::BT_FPS() {
    if (wk::GameObject* display = fps.get()) display->SetActive(!display->activeSelf());
}

void DebugMenu::BT_DisableMenu() {
    MenuManager* menus = MenuManager::instance.get();
    Menu* game = menus ? menus->gameMenu.get() : nullptr;
    if (!game) return;
    wk::FadeGroup* group = game->gameObject().GetComponent<wk::FadeGroup>();
    if (!group) group = game->gameObject().AddComponent<wk::FadeGroup>();
    // Zero alpha makes the bar invisible while its object stays active, so GameMenu::Update keeps
    // running.
    group->alpha = 0;
}

void DebugMenu::BT_OpenLevels() {
    Progress::OpenAllProgress();
}

void DebugMenu::BT_ClearProgress() {
    Progress::Clear();
}

WK_COMPONENT(DebugMenu)
