/*
 * Shows a heading and a list of name and value lines in a fixed set of row objects. Describe binds
 * the settings to the fields, Fill then writes the texts, switches rows on or off and lays them
 * out, and Close destroys the panel's object. Fill can be called again, since it sets the state of
 * each row it finds.
 */
#include "platform/sdk/games_panel.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace wk {

void GamesPanel::Describe(TypeBuilder<GamesPanel>& t) {
    t.Setting("title", &GamesPanel::title)
        .Setting("empty", &GamesPanel::empty)
        .Setting("rows", &GamesPanel::rows)
        .Setting("listTop", &GamesPanel::listTop)
        .Setting("listHeight", &GamesPanel::listHeight)
        .Setting("rowWidth", &GamesPanel::rowWidth)
        .Setting("maxRowHeight", &GamesPanel::maxRowHeight)
        .Op("Close", &GamesPanel::Close);
}

void GamesPanel::Fill(const std::string& heading, const std::vector<std::string>& lines) {
    if (Text* t = title.get()) t->SetText(heading);
    if (GameObject* e = empty.get()) e->SetActive(lines.empty());
    const std::size_t shown = std::min(lines.size(), rows.size());
    // With the default sizes, 5 rows get min(48, 380 / 5 = 76) = 48 each and 10 rows get 38. The
    // test for zero avoids a division by zero when there are no lines or no rows.
    const float step = shown ? std::min(maxRowHeight, listHeight / static_cast<float>(shown)) : 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        GameObject* row = rows[i].get();
        // A row whose object is gone keeps its place: its line is not shown and the rows after it
        // do not move up.
        if (!row) continue;
        row->SetActive(i < lines.size());
        if (i >= lines.size()) continue;
        if (RectTransform* r = row->GetComponent<RectTransform>()) {
            // The half step puts the row's centre in the middle of its slot: with listTop 150 and
            // step 48, the first two sit at 126 and 78. The height of 0.86 step leaves a gap
            // between rows.
            r->SetAnchoredPosition({0, listTop - step * (static_cast<float>(i) + 0.5f)});
            r->SetSizeDelta({rowWidth, step * 0.86f});
        }
        // Only the first tab splits, so later ones stay in the value; a line without a tab is all
        // name, and its value is cleared so that no earlier text remains.
        std::size_t tab = lines[i].find('\t');
        std::string name = lines[i].substr(0, tab);
        std::string value = tab == std::string::npos ? "" : lines[i].substr(tab + 1);
        if (GameObject* n = row->Find("Name"))
            if (Text* t = n->GetComponent<Text>()) t->SetText(name);
        if (GameObject* v = row->Find("Value"))
            if (Text* t = v->GetComponent<Text>()) t->SetText(value);
    }
}

void GamesPanel::Close() {
    engine().Destroy(&gameObject());
}

WK_COMPONENT(GamesPanel)

}  // namespace wk
