/*
 * Copies the current language's code to the label on its own object, and does nothing if Awake
 * found no label.
 */
#include "localisation/localisation_button.h"

#include "localisation/localisation_manager.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

void LocalisationButton::Awake() {
    label = gameObject().GetComponent<wk::Text>();
    if (!label) wk::Log::Write("LocalisationButton: \"" + gameObject().name + "\" has no Text");
}

void LocalisationButton::Refresh() {
    wk::Text* text = label.get();
    if (!text) return;
    std::string_view code = LocalisationManager::Code(LocalisationManager::curLang);
    // Compared first, so SetText runs only when the code changes.
    if (text->text != code) text->SetText(std::string(code));
}

WK_COMPONENT(LocalisationButton)
