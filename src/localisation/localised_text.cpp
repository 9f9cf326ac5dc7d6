/*
 * Fetches the object's own label once at creation; every refresh then pushes font and text into it
 * through the manager's static functions.
 */
#include "localisation/localised_text.h"

#include "localisation/localisation_manager.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

void LocalisedText::Describe(wk::TypeBuilder<LocalisedText>& t) {
    t.Setting("ID", &LocalisedText::ID);
}

void LocalisedText::Awake() {
    label = gameObject().GetComponent<wk::Text>();
    // Refresh returns early without a label, so this one message is the only sign.
    if (!label) wk::Log::Write("LocalisedText: \"" + gameObject().name + "\" has no Text");
}

void LocalisedText::Refresh() {
    wk::Text* text = label.get();
    if (!text) return;
    LocalisationManager::ApplyFontRule(*text);
    // Labels refresh every frame: copy only when the text changed.
    const std::string& value = LocalisationManager::Lookup(ID);
    if (text->text != value) text->SetText(value);
}

WK_COMPONENT(LocalisedText)
