#pragma once
// The main menu's notice that the preference store found its file corrupt this run and repaired
// it. It shows once per repair (the main menu asks at every showing), and OK closes it.
//
//   {"type": "ProgressNotice"}   on the notice panel, laid out inactive; its BT_OK calls BT_OK
#include <filesystem>
#include <optional>

#include "platform/core/registry.h"

class ProgressNotice : public wk::Component {
  public:
    static void Describe(wk::TypeBuilder<ProgressNotice>& t) {
        t.Op("BT_OK", &ProgressNotice::BT_OK);
    }

    void ShowIfRepaired();
    void BT_OK();

  private:
    // Each repair moves the old file to a place of its own, which tells one repair from the next.
    std::optional<std::filesystem::path> shownFor_;
};
