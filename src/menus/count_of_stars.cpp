/*
 * Writes the star total into the label whenever the object is enabled.
 */
#include "menus/count_of_stars.h"

#include <string>

#include "flow/progress.h"

void CountOfStars::OnEnable() {
    if (wk::Text* t = label_.get()) t->SetText(std::to_string(Progress::TotalStars(0)));
}

WK_COMPONENT(CountOfStars)
