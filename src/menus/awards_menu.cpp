/*
 * Fills the achievement rows and switches the award buttons. A row reads its entry from
 * SocialManager whenever it is enabled, while AwardsButton and BT_Award poll their state every
 * frame. A stored preference links the screen with the pop-up: an announcement sets it to 1,
 * opening the screen sets it to 0, and BT_Award shows its marker while it is above 0.
 */
#include "menus/awards_menu.h"

#include "localisation/localisation_manager.h"
#include "menus/award_gui.h"
#include "menus/number_from_name.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "services/social_manager.h"
#include "sound/sound_manager.h"

void AwardsMenu::Describe(wk::TypeBuilder<AwardsMenu>& t) {
    DescribeMenu(t);
    t.Op("BT_Close", &AwardsMenu::BT_Close);
}

void AwardsMenu::Show() {
    Menu::Show();
    engine().prefs().SetInt(AwardGUI::kNewItemKey, 0);
}

void AwardsMenu::BT_Close() {
    SoundManager::Click();
    Close();
}

void AwardInMenu::Describe(wk::TypeBuilder<AwardInMenu>& t) {
    t.Setting("name", &AwardInMenu::name)
        .Setting("description", &AwardInMenu::description)
        .Setting("awardIcon", &AwardInMenu::awardIcon)
        .Setting("awardIcon_Lock", &AwardInMenu::awardIcon_Lock)
        .Setting("icon_colour", &AwardInMenu::icon_colour)
        .Setting("active", &AwardInMenu::active)
        .Setting("inactive", &AwardInMenu::inactive);
}

void AwardInMenu::Awake() {
    // Read once, so the object must carry its number in its name before Awake runs.
    numberOfLevel = NumberFromName(gameObject().name);
}

void AwardInMenu::OnEnable() {
    SocialManager* social = SocialManager::instance.get();
    // Without the manager the row keeps whatever it showed before.
    if (!social) return;
    const AchievementMap::AchievementEntry* entry = social->getAchievementByNumber(numberOfLevel);
    if (!entry) {
        wk::Log::Write("Award row \"" + gameObject().name + "\" names achievement " +
                       std::to_string(numberOfLevel) + " of " +
                       std::to_string(social->achievements.size()));
        return;
    }
    // An open achievement hides the lock and takes the active colour; a closed one shows the lock
    // and takes the inactive colour.
    if (wk::GameObject* lock = awardIcon_Lock.get()) lock->SetActive(!entry->isOpen);
    if (wk::Image* tint = icon_colour.get()) tint->color = entry->isOpen ? active : inactive;
    wk::Text* n = name.get();
    wk::Text* d = description.get();
    // With localisation on, the entry's fields are text IDs for the manager and the font must suit
    // the language; otherwise they are finished texts and the label's font is left alone.
    if (social->isLocalised) {
        if (n) LocalisationManager::ApplyFontRule(*n);
        if (d) LocalisationManager::ApplyFontRule(*d);
        if (n) n->SetText(LocalisationManager::GetValue(entry->localised_Name));
        if (d) d->SetText(LocalisationManager::GetValue(entry->localised_Description));
    } else {
        if (n) n->SetText(entry->localName);
        if (d) d->SetText(entry->localDescription);
    }
    if (wk::Image* i = awardIcon.get()) i->sprite = entry->localImage;
}

void AwardsButton::Describe(wk::TypeBuilder<AwardsButton>& t) {
    t.Setting("signIn", &AwardsButton::signIn).Setting("awards", &AwardsButton::awards);
}

void AwardsButton::Update() {
    bool signedIn = SocialManager::SignedIn();
    // The two objects get opposite states, so a sign-in swaps them on the next update.
    if (wk::GameObject* s = signIn.get()) s->SetActive(!signedIn);
    if (wk::GameObject* a = awards.get()) a->SetActive(signedIn);
}

void BT_Award::Describe(wk::TypeBuilder<BT_Award>& t) {
    t.Setting("newItem", &BT_Award::newItem);
}

void BT_Award::Update() {
    if (wk::GameObject* marker = newItem.get())
        marker->SetActive(engine().prefs().GetInt(AwardGUI::kNewItemKey) > 0);
}

WK_COMPONENT(AwardsMenu)
WK_COMPONENT(AwardInMenu)
WK_COMPONENT(AwardsButton)
WK_COMPONENT(BT_Award)
