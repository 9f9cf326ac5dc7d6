#include "localisation/localised_text.h"

#include "localisation/localisation_manager.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

void LocalisedText::Describe(wk::TypeBuilder<LocalisedText>& t) {
    t.Setting("ID", &LocalisedText::ID);
}

void LocalisedText::Awake() {
    label = gameObject().GetComponent<wk::Text>();
    if (!label) wk::Log::Write("LocalisedText: \"" + gameObject().name + "\" has no Text");
}

void LocalisedText::Refresh() {
    wk::Text* text = label.get();
    if (!text) return;
    LocalisationManager::ApplyFontRule(*text);
    std::string value = LocalisationManager::GetValue(ID);
    if (text->text != value) text->SetText(std::move(value));
}

WK_COMPONENT(LocalisedText)
