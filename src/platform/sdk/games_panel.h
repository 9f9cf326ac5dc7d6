#pragma once
// The games service's own screen (achievements or leaderboard): a title, rows of a name and a
// value, a line for an empty list and a close button. The service fills it; Close ends it.
//
//   {"type": "GamesPanel", "title": "./Title", "empty": "./Empty",
//    "rows": ["./Rows/Row1", ...], "listTop": 150, "listHeight": 380, "rowWidth": 560,
//    "maxRowHeight": 48}   each row holds Text children "Name" and "Value"
// The rows in use are stacked down from listTop, sharing listHeight, so a short list keeps
// roomy rows and a long one still fits.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

namespace wk {

class GamesPanel : public Component {
  public:
    Handle<Text> title;
    Handle<GameObject> empty;
    std::vector<Handle<GameObject>> rows;
    float listTop = 150;
    float listHeight = 380;
    float rowWidth = 560;
    float maxRowHeight = 48;

    static void Describe(TypeBuilder<GamesPanel>& t);

    // Each row text is "name\tvalue"; rows beyond the panel's are left out.
    void Fill(const std::string& heading, const std::vector<std::string>& lines);
    void Close();
};

}  // namespace wk
