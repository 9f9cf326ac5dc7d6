#pragma once
// The games service's own screen (achievements or leaderboard): a title, rows of a name and a
// value, a line for an empty list and a close button. The service fills it; Close ends it.
//
//   {"type": "GamesPanel", "title": "./Title", "empty": "./Empty",
//    "rows": ["./Rows/Row1", ...]}   each row holds Text children "Name" and "Value"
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

    static void Describe(TypeBuilder<GamesPanel>& t);

    // Each row text is "name\tvalue"; rows beyond the panel's are left out.
    void Fill(const std::string& heading, const std::vector<std::string>& lines);
    void Close();
};

}  // namespace wk
